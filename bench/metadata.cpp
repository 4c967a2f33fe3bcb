// Metadata files against plain stdio: 100,000 small objects (a number, a
// float, a name and a pointer to the next) written as one metadata file and
// read back, against the same fields written with fwrite and read with fread
// into plain records. Both writers replace their file durably (a temporary
// file synced and renamed over it). Prints each pair's ratio.
#include "bench/support/ratio_reporter.h"
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/containers/dynamic_container.h"
#include "core/errors/exception.h"
#include "core/files/stream.h"
#include "core/memory/memory.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/declarations.h"
#include "core/meta/types/declare.h"
#include "core/meta/files/meta_binary_writer_file.h"
#include "core/meta/files/meta_loader_file.h"
#include "core/meta/files/object_files.h"
#include "core/meta/types/type_linking.h"

class CBenchRecord : public CObject {
public:
  MD_DECLARE_TYPE()
  INDEX br_iID = 0;
  FLOAT br_fValue = 0.0f;
  CString br_strName;
  CBenchRecord *br_pbrNext = nullptr;
};

class CBenchSet : public CObject {
public:
  MD_DECLARE_TYPE()
  CDynamicContainer<CBenchRecord> bs_cbrRecords;
  ~CBenchSet() override {
    for (INDEX i = 0; i < bs_cbrRecords.Count(); i++) memDeleteObject(bs_cbrRecords[i]);
  }
};

MD_DECLARATIONS(MetaBench) {
  MD_CLASS(CBenchRecord, CObject, 1)
    MD_MEMBER(INDEX, br_iID, 1, 0)
    MD_MEMBER(FLOAT, br_fValue, 2, 0)
    MD_MEMBER(CString, br_strName, 3, 0)
    MD_MEMBER(CBenchRecord *, br_pbrNext, 4, 0)
  MD_END_CLASS()
  MD_CLASS(CBenchSet, CObject, 1)
    MD_MEMBER(CDynamicContainer<CBenchRecord>, bs_cbrRecords, 1, SMF_OWNED)
  MD_END_CLASS()
}

namespace {
constexpr INDEX CT_RECORDS = 100000;

// The peer's record: the same fields, the pointer as the next one's index.
struct PlainRecord {
  int pr_iID;
  float pr_fValue;
  std::string pr_strName;
  int pr_iNext;
};

struct BenchData {
  std::filesystem::path bd_pathFolder;
  std::string bd_strMeta;
  std::string bd_strPlain;
  CBenchSet *bd_pbs = nullptr;

  BenchData(void) {
    mdRegisterBuiltInTypes();
    mdProcessModuleDeclarations("Core");
    mdProcessModuleDeclarations("MetaBench");
    mdUpdateDataTypes();
    const char *strDir = std::getenv("QUORVEL_BENCH_DIR");
    bd_pathFolder = std::filesystem::path(strDir != nullptr ? strDir : std::filesystem::temp_directory_path().c_str()) /
                    "bench_metadata_data";
    std::filesystem::create_directories(bd_pathFolder);
    bd_strMeta = (bd_pathFolder / "records.dat").string();
    bd_strPlain = (bd_pathFolder / "records.bin").string();
    bd_pbs = new (mdGetType<CBenchSet>()) CBenchSet;
    bd_pbs->bs_cbrRecords.Reserve(CT_RECORDS);
    for (INDEX i = 0; i < CT_RECORDS; i++) {
      CBenchRecord *pbr = new (mdGetType<CBenchRecord>()) CBenchRecord;
      pbr->br_iID = i;
      pbr->br_fValue = FLOAT(i) * 0.25f;
      pbr->br_strName = ("Record_" + std::to_string(i)).c_str();
      bd_pbs->bs_cbrRecords.Add(pbr);
    }
    for (INDEX i = 0; i + 1 < CT_RECORDS; i++) bd_pbs->bs_cbrRecords[i]->br_pbrNext = bd_pbs->bs_cbrRecords[i + 1];
  }
  ~BenchData(void) {
    memDeleteObject(bd_pbs);
    std::error_code ec;
    std::filesystem::remove_all(bd_pathFolder, ec);
  }
};

BenchData &Data(void) {
  static BenchData _bd;
  return _bd;
}

std::string Virtual(const std::string &strNative) { return "$" + strNative; }

void WriteMeta(void) {
  mdSaveObjectToFile(Virtual(Data().bd_strMeta).c_str(), CMetaPointer(mdGetType<CBenchSet>(), Data().bd_pbs));
}

void MetadataWrite(benchmark::State &state) {
  try {
    // The records are made before the clock runs.
    Data();
    for (auto _ : state) WriteMeta();
  } catch (QuorvelEngine::CException &ex) {
    state.SkipWithError(ex.GetMessage());
  }
}
BENCHMARK(MetadataWrite)->Unit(benchmark::kMillisecond)->Iterations(5);

// Whether the set read back holds what was written: the same records in
// their order, each pointing to the one after it as the written ones do.
bool SameRecords(const CMetaPointer &mp) {
  if (mp.mp_pdtType != mdGetType<CBenchSet>() || mp.mp_pvObject == nullptr) return false;
  const CDynamicContainer<CBenchRecord> &cbrRead = static_cast<CBenchSet *>(mp.mp_pvObject)->bs_cbrRecords;
  const CDynamicContainer<CBenchRecord> &cbrWritten = Data().bd_pbs->bs_cbrRecords;
  if (cbrRead.Count() != cbrWritten.Count()) return false;
  for (INDEX i = 0; i < cbrRead.Count(); i++) {
    const CBenchRecord &brRead = *cbrRead[i];
    const CBenchRecord &brWritten = *cbrWritten[i];
    const CBenchRecord *pbrNext = i + 1 < cbrRead.Count() ? cbrRead[i + 1] : nullptr;
    if (brRead.br_iID != brWritten.br_iID || brRead.br_fValue != brWritten.br_fValue ||
        std::string(brRead.br_strName.Text()) != brWritten.br_strName.Text() || brRead.br_pbrNext != pbrNext) {
      return false;
    }
  }
  return true;
}

void MetadataRead(benchmark::State &state) {
  try {
    WriteMeta();
    for (auto _ : state) {
      CStream strm;
      strm.Open(Virtual(Data().bd_strMeta).c_str());
      const CMetaPointer mp = mdReadMetaFile(strm);
      state.PauseTiming();
      const bool bSame = SameRecords(mp);
      memDeleteObject(static_cast<CObject *>(mp.mp_pvObject));
      if (!bSame) {
        state.SkipWithError("The records read differ from those written");
        break;
      }
      state.ResumeTiming();
    }
  } catch (QuorvelEngine::CException &ex) {
    state.SkipWithError(ex.GetMessage());
  }
}
BENCHMARK(MetadataRead)->Unit(benchmark::kMillisecond)->Iterations(5);

void PutWord(std::FILE *pf, int i) { std::fwrite(&i, sizeof(i), 1, pf); }

// The peer replaces its file as safely as the engine replaces a metadata
// file: the records go to a temporary file beside it, which is flushed, made
// durable and closed before it is renamed over the old one, and the folder
// is made durable after the rename. Without that a crash could leave a
// half-written file under the old name, and the two would not do the same
// work.
void ReplacePlainDurably(std::FILE *pf, const std::string &strTemp, const std::string &strPath) {
  bool bOk = std::fflush(pf) == 0 && fsync(fileno(pf)) == 0;
  bOk &= std::fclose(pf) == 0;
  bOk &= std::rename(strTemp.c_str(), strPath.c_str()) == 0;
  const int hFolder = open(Data().bd_pathFolder.c_str(), O_RDONLY | O_DIRECTORY);
  bOk &= hFolder >= 0 && fsync(hFolder) == 0;
  if (hFolder >= 0) close(hFolder);
  if (!bOk) std::fprintf(stderr, "The plain records could not be replaced durably\n");
}

void WritePlain(void) {
  const std::string strTemp = Data().bd_strPlain + ".tmp~";
  std::FILE *pf = std::fopen(strTemp.c_str(), "wb");
  const CDynamicContainer<CBenchRecord> &cbr = Data().bd_pbs->bs_cbrRecords;
  PutWord(pf, CT_RECORDS);
  for (INDEX i = 0; i < cbr.Count(); i++) {
    const CBenchRecord &br = *cbr[i];
    PutWord(pf, br.br_iID);
    std::fwrite(&br.br_fValue, sizeof(br.br_fValue), 1, pf);
    const int ctName = br.br_strName.Length();
    PutWord(pf, ctName);
    std::fwrite(br.br_strName.Text(), 1, size_t(ctName), pf);
    PutWord(pf, br.br_pbrNext != nullptr ? i + 1 : -1);
  }
  ReplacePlainDurably(pf, strTemp, Data().bd_strPlain);
}

void PlainWrite(benchmark::State &state) {
  Data();
  for (auto _ : state) WritePlain();
}
BENCHMARK(PlainWrite)->Unit(benchmark::kMillisecond)->Iterations(5);

// Whether the plain records read back hold what was written.
bool SamePlainRecords(const std::vector<PlainRecord> &apr) {
  const CDynamicContainer<CBenchRecord> &cbr = Data().bd_pbs->bs_cbrRecords;
  if (apr.size() != size_t(cbr.Count())) return false;
  for (INDEX i = 0; i < cbr.Count(); i++) {
    const PlainRecord &pr = apr[size_t(i)];
    const CBenchRecord &br = *cbr[i];
    if (pr.pr_iID != br.br_iID || pr.pr_fValue != br.br_fValue || pr.pr_strName != br.br_strName.Text() ||
        pr.pr_iNext != (br.br_pbrNext != nullptr ? i + 1 : -1)) {
      return false;
    }
  }
  return true;
}

void PlainRead(benchmark::State &state) {
  WritePlain();
  for (auto _ : state) {
    std::FILE *pf = std::fopen(Data().bd_strPlain.c_str(), "rb");
    int ct = 0;
    if (std::fread(&ct, sizeof(ct), 1, pf) != 1) ct = 0;
    std::vector<PlainRecord> apr = std::vector<PlainRecord>(size_t(ct));
    for (PlainRecord &pr : apr) {
      int ctName = 0;
      bool bOk = std::fread(&pr.pr_iID, sizeof(int), 1, pf) == 1;
      bOk &= std::fread(&pr.pr_fValue, sizeof(float), 1, pf) == 1;
      bOk &= std::fread(&ctName, sizeof(int), 1, pf) == 1;
      pr.pr_strName.resize(size_t(ctName));
      bOk &= std::fread(pr.pr_strName.data(), 1, size_t(ctName), pf) == size_t(ctName);
      bOk &= std::fread(&pr.pr_iNext, sizeof(int), 1, pf) == 1;
      if (!bOk) break;
    }
    std::fclose(pf);
    benchmark::DoNotOptimize(apr.data());
    state.PauseTiming();
    if (!SamePlainRecords(apr)) {
      state.SkipWithError("The plain records read differ from those written");
      break;
    }
    state.ResumeTiming();
  }
}
BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond)->Iterations(5);
}  // namespace

int main(int argc, char **argv) {
  return bench::RunWithRatios(argc, argv,
                              {{"MetadataWrite/iterations:5", "PlainWrite/iterations:5"},
                               {"MetadataRead/iterations:5", "PlainRead/iterations:5"}});
}
