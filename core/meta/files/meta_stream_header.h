#pragma once
// Opening the reader of a metadata file: the form is told by the first bytes
// of the stream, and the header checked before anything else is read.

class CMetaReader;
class CStream;

// A new reader of the stream's form (binary or text), its header read. A
// CFileException "This is not a metadata file." when neither form recognises
// the stream; the header's format errors otherwise. The caller deletes the
// reader.
CMetaReader *mdOpenMetaReader(CStream &strm);
// TRUE when the stream starts like a metadata file of either form; consumes
// nothing.
bool mdIsMetaDataStream(CStream &strm);
