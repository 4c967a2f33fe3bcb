/*
 * Writes the object graph reachable from one root as a metadata file, in binary or text form.
 * mdWriteMetaFile walks the graph into an index, derives the counts and the file table from it,
 * and then writes the tables, the object types and the object values in a fixed order. Entries
 * refer to each other by their positions in that index, so the index has to be complete before the
 * first table goes out. The current writer, stream and file table are globals, and CWriteScope
 * sets them up and restores them around each write.
 */
#include "core/meta/files/meta_binary_writer_file.h"

#include "core/errors/exception.h"
#include "core/files/stream.h"
#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/data_type.h"
#include "core/meta/files/meta_binary_writer.h"
#include "core/meta/files/meta_binary_writer_resources.h"
#include "core/meta/files/meta_binary_writer_types.h"
#include "core/meta/files/meta_text_writer.h"
#include "core/meta/types/type_linking.h"
#include "core/meta/types/type_names.h"
#include "core/meta/types/type_operations.h"
#include "core/meta/walk/walker.h"
#include "core/text/compare.h"

#include <new>
#include <type_traits>

BOOL md_bSaveAsText = FALSE;
BOOL md_bStripEditData = FALSE;
// A negative value stores resource file names as they are; 0 or more has each name converted for
// that platform as it is written.
SLONG md_slSavePlatform = -1;

// State of the write in progress. The writer is owned here and freed by DeleteCurrentWriter; the
// stream belongs to the caller.
CMetaWriter *md_pmwCurrentWriter = nullptr;
CStream *md_pstrmCurrentWrite = nullptr;
BOOL md_bWritingBinary = FALSE;

// Three parallel arrays: the same index in each describes one file, so they must grow, clear and
// swap together.
CStaticStackArray<CString> md_astrWriteFileNames;
CStaticStackArray<CResourceFile *> md_aprfWriteFiles;
CStaticStackArray<ULONG> md_aulWriteFileFlags;

namespace {

void DeleteCurrentWriter(void) {
  CMetaWriter *pmw = md_pmwCurrentWriter;
  // The globals are reset first, so nothing can reach the writer while it is being destroyed.
  md_pmwCurrentWriter = nullptr;
  md_bWritingBinary = FALSE;
  if (pmw == nullptr) return;
  // The writer was built in place in memory from memAllocate, so it is destroyed by hand and its
  // memory goes back through memFree, not delete.
  pmw->~CMetaWriter();
  memFree(pmw);
}

// The binary flag tells the value writers that the current writer is the
// binary one, which they then call without the virtual calls.
template <class W> void MakeCurrentWriter(CStream *pstrm) {
  void *pv = memAllocate(sizeof(W), nullptr);
  md_pmwCurrentWriter = new (pv) W(pstrm);
  md_bWritingBinary = std::is_same_v<W, CBinaryMetaWriter>;
}

void ClearFileTable(void) {
  md_astrWriteFileNames.Clear();
  md_aprfWriteFiles.Clear();
  md_aulWriteFileFlags.Clear();
}

// Everything a write set up goes away on every path out of it. A write
// started inside another (from a type's callback) keeps the outer write's
// writer, stream and file table aside and gives them back, as the walker
// does with its index, so the outer write goes on unharmed.
class CWriteScope {
public:
  CWriteScope(CStream &strm, ULONG ulMode, CResourceFile *prfOwning)
      : ws_pmwOuter(md_pmwCurrentWriter), ws_pstrmOuter(md_pstrmCurrentWrite), ws_bOuterBinary(md_bWritingBinary) {
    // The outer write's items go first, should both go to one stream.
    if (ws_pmwOuter != nullptr) ws_pmwOuter->Flush();
    // The members start empty, so each swap puts the outer table aside and leaves this write an
    // empty one.
    ws_astrOuterNames.Swap(md_astrWriteFileNames);
    ws_aprfOuterFiles.Swap(md_aprfWriteFiles);
    ws_aulOuterFlags.Swap(md_aulWriteFileFlags);
    md_pmwCurrentWriter = nullptr;
    md_pstrmCurrentWrite = &strm;
    mdPushWalkContext();
    mdSetWalkMode(ulMode);
    mdSetWalkOwningFile(prfOwning);
    mdBeginStructWritePlans();
  }
  // The order matters: DeleteCurrentWriter and ClearFileTable act on the globals, so they must
  // finish with this write's state before the outer write's is put back. Nothing is flushed here;
  // when a write fails before Finish, items still in the binary writer's block are dropped.
  ~CWriteScope(void) {
    mdPopWalkContext();
    DeleteCurrentWriter();
    ClearFileTable();
    md_pmwCurrentWriter = ws_pmwOuter;
    md_pstrmCurrentWrite = ws_pstrmOuter;
    md_bWritingBinary = ws_bOuterBinary;
    mdEndStructWritePlans();
    ws_astrOuterNames.Swap(md_astrWriteFileNames);
    ws_aprfOuterFiles.Swap(md_aprfWriteFiles);
    ws_aulOuterFlags.Swap(md_aulWriteFileFlags);
  }
  CWriteScope(const CWriteScope &) = delete;
  CWriteScope &operator=(const CWriteScope &) = delete;

private:
  CMetaWriter *ws_pmwOuter;
  CStream *ws_pstrmOuter;
  BOOL ws_bOuterBinary;
  CStaticStackArray<CString> ws_astrOuterNames;
  CStaticStackArray<CResourceFile *> ws_aprfOuterFiles;
  CStaticStackArray<ULONG> ws_aulOuterFlags;
};

// The objects of the index by where the file stores them.
enum EObjectPlace { OBP_EXTERNAL, OBP_INTERNAL, OBP_EDIT };

EObjectPlace PlaceOf(const CMetaIndex &mi, INDEX i) {
  // External is tested first, so an external object counts as external even if it is also marked
  // as edit data.
  if (mi.IsObjectExternal(i)) return OBP_EXTERNAL;
  return mi.IsObjectEdit(i) ? OBP_EDIT : OBP_INTERNAL;
}

// The objects of each place, counted in one pass.
struct PlaceCounts {
  // Indexed by EObjectPlace; a new place needs another element here.
  INDEX pc_act[3] = {0, 0, 0};
};
PlaceCounts CountPlaces(const CMetaIndex &mi) {
  PlaceCounts pc;
  for (INDEX i = 0; i < mi.GetObjectCount(); i++) pc.pc_act[PlaceOf(mi, i)]++;
  return pc;
}

// Names that differ only in case are the same file. Returns -1 when there is no match.
INDEX FindFileName(const CString &strName) {
  for (INDEX i = 0; i < md_astrWriteFileNames.Count(); i++) {
    if (strCompareNoCase(md_astrWriteFileNames[i], strName) == 0) return i;
  }
  return -1;
}

// One entry per file that holds an external object; a file is bound through
// proxies only when every object referenced in it asks for that.
void BuildFileTable(const CMetaIndex &mi) {
  ClearFileTable();
  for (INDEX i = 0; i < mi.GetObjectCount(); i++) {
    if (!mi.IsObjectExternal(i)) continue;
    CString strName;
    CResourceFile *prf = nullptr;
    INDEX iResID = -1;
    // An external object without a source gets no table entry; WriteExternalObjects stores file
    // index -1 for it.
    if (!mdGetExternalObjectSource(mi.GetObject(i), strName, prf, iResID)) continue;
    const ULONG ulObjectFlags = mi.GetObjectFlags(i);
    // These are one object's flags. mdAddWriteResourceFile combines them over all objects of the
    // file, so one object without a flag removes it from the entry.
    const ULONG ulFlags = ((ulObjectFlags & MIOF_REACHED20000) ? ULONG(MDRF_PROXY_BOUND) : 0) |
                          ((ulObjectFlags & MIOF_REACHED40000) ? ULONG(MDRF_WEAK_DEPENDENCY) : 0);
    mdAddWriteResourceFile(strName, prf, ulFlags);
  }
}

// Runs one hook of each object stored in this file, edit objects included; external ones are
// skipped, as their values are not written here.
void ApplyToStoredObjects(const CMetaIndex &mi, INDEX iSlot) {
  CSubobjectHooks sh(iSlot);
  for (INDEX i = 0; i < mi.GetObjectCount(); i++) {
    if (mi.IsObjectExternal(i)) continue;
    const CMetaPointer &mp = mi.GetObject(i);
    sh.Apply(mp.mp_pdtType, mp.mp_pvObject);
  }
}

void WriteInfo(CMetaWriter &mw, const CMetaIndex &mi) {
  mw.BeginBlock(MDL_INFO, MDT_INFO);
  // Set either when this write strips edit data or when md_bKeepEditData is off.
  mw.WriteInt(MDL_EDIT_DATA_STRIPPED, (md_bStripEditData || !md_bKeepEditData) ? 1 : 0);
  mw.WriteInt(MDL_RESOURCE_FILES, md_astrWriteFileNames.Count());
  mw.WriteInt(MDL_IDENTS, mi.GetIdentCount());
  mw.WriteInt(MDL_TYPES, mi.GetTypeCount());
  mw.WriteInt(MDL_OBJECTS, mi.GetObjectCount());
  mw.EndBlock();
}

void WriteResourceFiles(CMetaWriter &mw, CStream &strm) {
  mw.BeginList(MDL_RESOURCE_FILES, MDT_RESOURCE_FILES, md_astrWriteFileNames.Count());
  for (INDEX i = 0; i < md_astrWriteFileNames.Count(); i++) {
    CResourceFile *prf = md_aprfWriteFiles[i];
    // This throws in the middle of the write, with the header and the info block already handed to
    // the writer.
    if (mdIsInMemoryResourceFile(prf)) {
      excThrowF(
          strTranslate("ZODUMetaWrite.CannotSaveFile=%1 cannot be saved because it references unnamed file %2.\n"),
          strm.GetDescription(), mdGetResourceFileName(prf));
    }
    // Only a warning: the reference is still written.
    if (prf != nullptr && !mdCanResourceFileBeReferenced(prf)) {
      conWarning("Warning! File %1 is referenced from %2.\n", md_astrWriteFileNames[i], strm.GetDescription());
    }
    mw.WriteInt(MDL_FILE, i);
    mw.WriteInt(MDL_FLAGS, SLONG(md_aulWriteFileFlags[i]));
    // Only the stored text is converted. The table keeps the original name, which FindFileName
    // still needs when WriteExternalObjects looks up its file indexes.
    mw.WriteString(MDL_FILE_NAME, md_slSavePlatform >= 0
                                      ? mdGetPlatformFileName(md_slSavePlatform, md_astrWriteFileNames[i])
                                      : md_astrWriteFileNames[i]);
  }
  mw.EndList();
}

void WriteIdents(CMetaWriter &mw, const CMetaIndex &mi) {
  mw.BeginList(MDL_IDENTS, MDT_IDENTS, mi.GetIdentCount());
  for (INDEX i = 0; i < mi.GetIdentCount(); i++) {
    mw.WriteInt(MDL_IDENT, i);
    mw.WriteString(MDL_NAME, mi.GetIdent(i).GetText());
  }
  mw.EndList();
}

void WriteTypes(CMetaWriter &mw, const CMetaIndex &mi) {
  // Counted in a pass of its own, because a list's count is written ahead of its entries.
  INDEX ctExternal = 0;
  for (INDEX i = 0; i < mi.GetTypeCount(); i++) ctExternal += mi.IsTypeExternal(i) ? 1 : 0;
  mw.BeginList(MDL_EXTERNAL_TYPES, MDT_EXTERNAL_TYPES, ctExternal);
  for (INDEX i = 0; i < mi.GetTypeCount(); i++) {
    if (!mi.IsTypeExternal(i)) continue;
    mw.WriteInt(MDL_TYPE, i);
    // An external type is stored by name only, while an internal one gets its full record in the
    // next list.
    mw.WriteString(MDL_NAME, mdGetStoredTypeName(mi.GetType(i)));
  }
  mw.EndList();
  // The rest are internal: of 10 types with 3 external, 7 are announced here. Both lists keep the
  // index positions, so the numbers in each may have gaps.
  mw.BeginList(MDL_INTERNAL_TYPES, MDT_INTERNAL_TYPES, mi.GetTypeCount() - ctExternal);
  for (INDEX i = 0; i < mi.GetTypeCount(); i++) {
    if (!mi.IsTypeExternal(i)) mdWriteTypeRecord(mw, mi, i);
  }
  mw.EndList();
}

void WriteExternalObjects(CMetaWriter &mw, const CMetaIndex &mi, INDEX ctExternal) {
  mw.BeginList(MDL_EXTERNAL_OBJECTS, MDT_EXTERNAL_OBJECTS, ctExternal);
  for (INDEX i = 0; i < mi.GetObjectCount(); i++) {
    if (!mi.IsObjectExternal(i)) continue;
    const CMetaPointer &mp = mi.GetObject(i);
    CString strName;
    CResourceFile *prf = nullptr;
    INDEX iResID = -1;
    // Uses the same source lookup as BuildFileTable, so a name found here has its entry in the
    // table.
    const INDEX iFile = mdGetExternalObjectSource(mp, strName, prf, iResID) ? FindFileName(strName) : -1;
    mw.WriteInt(MDL_OBJECT, i);
    mw.WriteInt(MDL_FILE, iFile);
    mw.WriteInt(MDL_RES_ID, iResID);
    mw.WriteInt(MDL_TYPE, mi.GetTypeIndex(mp.mp_pdtType));
  }
  mw.EndList();
}

// The type entries of the objects of one place or, with values, their
// entries with the values.
void WriteObjectEntries(CMetaWriter &mw, const CMetaIndex &mi, EObjectPlace op, INDEX ct, BOOL bValues,
                        const CHAR *strLabel, const CHAR *strTag) {
  // The count must equal the number of objects at this place, since it is written before the loop
  // finds them. A count of 0 writes an empty list and skips the search.
  mw.BeginList(strLabel, strTag, ct);
  if (ct > 0) {
    for (INDEX i = 0; i < mi.GetObjectCount(); i++) {
      if (PlaceOf(mi, i) != op) continue;
      const CMetaPointer &mp = mi.GetObject(i);
      mdWriteObjectEntry(i, mi.GetTypeIndex(mp.mp_pdtType), mp.mp_pdtType, mp.mp_pvObject, bValues);
    }
  }
  mw.EndList();
}

}  // namespace

// Adds a file or returns the index it already has. On a repeat the flags are ANDed, so only those
// given every time survive: 3 and then 1 leaves 1. The resource file pointer of the first call is
// kept.
INDEX mdAddWriteResourceFile(const CString &strFileName, CResourceFile *prf, ULONG ulFlags) {
  const INDEX iFile = FindFileName(strFileName);
  if (iFile >= 0) {
    md_aulWriteFileFlags[iFile] &= ulFlags;
    return iFile;
  }
  md_astrWriteFileNames.Push(strFileName);
  md_aprfWriteFiles.Push(prf);
  md_aulWriteFileFlags.Push(ulFlags);
  return md_astrWriteFileNames.Count() - 1;
}

// Writes the whole file and returns only on success. If anything throws, CWriteScope restores the
// outer state, but the after-write hooks and the clearing of resource changes do not run.
void mdWriteMetaFile(CStream &strm, const CMetaPointer &mpRoot) {
  // A file without objects is refused by every reader; better not to write
  // one than to replace a record with it.
  if (!mpRoot.IsValid()) excThrowF("Cannot write a metadata file without an object.");
  mdInstallBuiltInWriteOperations();
  CResourceFile *prfRoot = mdGetRootResourceFile(mpRoot);
  // Must come before MakeCurrentWriter: the scope saves the outer writer and then nulls the
  // pointer that the new writer is stored in.
  CWriteScope ws(strm, md_bStripEditData ? WLKM_SAVESTRIPPED : WLKM_SAVE, prfRoot);
  if (md_bSaveAsText) {
    MakeCurrentWriter<CTextMetaWriter>(&strm);
  } else {
    MakeCurrentWriter<CBinaryMetaWriter>(&strm);
  }
  CMetaWriter &mw = *md_pmwCurrentWriter;
  mw.WriteHeader();

  mdCollectRoot(mpRoot.mp_pdtType, mpRoot.mp_pvObject, 0);
  mdExpandWalk();
  CMetaIndex &mi = *mdGetMetaIndex();
  // Type records name the types they are built on; those must have an index
  // before the table sizes are written.
  mdIndexTypeRecordReferences(mi);

  // Counted only now, when the walk and the type references have added their entries to the index.
  const PlaceCounts pc = CountPlaces(mi);
  const INDEX ctExternal = pc.pc_act[OBP_EXTERNAL];
  const INDEX ctEdit = pc.pc_act[OBP_EDIT];
  const INDEX ctInternal = pc.pc_act[OBP_INTERNAL];
  // Has to precede WriteInfo, which stores the number of files in the table.
  BuildFileTable(mi);
  // The hooks run before any value is written, but after the walk and the counts.
  ApplyToStoredObjects(mi, MDS_BEFOREWRITE);

  WriteInfo(mw, mi);
  WriteResourceFiles(mw, strm);
  WriteIdents(mw, mi);
  WriteTypes(mw, mi);
  WriteExternalObjects(mw, mi, ctExternal);
  // Stripped edit objects become a count of 0. Their two lists are still written, so the sequence
  // of lists is the same in every file.
  const INDEX ctEditWritten = md_bStripEditData ? 0 : ctEdit;
  // The types of all objects go out before any values, so a value that refers to a later object
  // finds that object's type already stored.
  WriteObjectEntries(mw, mi, OBP_INTERNAL, ctInternal, FALSE, MDL_INTERNAL_OBJECT_TYPES, MDT_INTERNAL_OBJECT_TYPES);
  WriteObjectEntries(mw, mi, OBP_EDIT, ctEditWritten, FALSE, MDL_EDIT_OBJECT_TYPES, MDT_EDIT_OBJECT_TYPES);
  WriteObjectEntries(mw, mi, OBP_INTERNAL, ctInternal, TRUE, MDL_INTERNAL_OBJECTS, MDT_INTERNAL_OBJECTS);
  WriteObjectEntries(mw, mi, OBP_EDIT, ctEditWritten, TRUE, MDL_EDIT_OBJECTS, MDT_EDIT_OBJECTS);
  // Also flushes, so in binary form the last items reach the stream here, before the after-write
  // hooks run.
  mw.Finish();

  ApplyToStoredObjects(mi, MDS_AFTERWRITE);
  for (INDEX i = 0; i < mi.GetObjectCount(); i++) {
    if (mi.IsObjectExternal(i)) continue;
    // The index knows per type which types are resources.
    const CMetaPointer &mp = mi.GetObject(i);
    if (mp.mp_pvObject != nullptr && (mi.GetResourceKinds(mp.mp_pdtType) & MIRK_RESOURCE) != 0) {
      // Done only after the complete write, so a resource whose write failed is not marked as
      // unchanged.
      mdClearResourceChanges(mp);
    }
  }
}
