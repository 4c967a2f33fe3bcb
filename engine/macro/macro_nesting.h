#pragma once
// Checks a program read from a file before anything walks its tree.

class CMacroProgram;

// Throws a CSimpleException naming the file being read when the program's
// blocks nest deeper than the parser allows or a node has two owners; the
// tree is then taken apart, so that the reader deletes each node on its own.
void macCheckLoadedProgram(CMacroProgram *pmp);
