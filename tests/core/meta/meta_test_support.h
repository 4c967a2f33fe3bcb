#pragma once
// Helpers shared by the metadata tests.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/type_registry.h"
#include "tests/support/console_capture.h"

// The console's history, oldest line first.
inline std::string ConsoleText(void) { return ConsoleHistoryText(1 << 20); }

inline size_t CountOccurrences(const std::string &strText, const std::string &strPart) {
  size_t ct = 0;
  for (size_t i = strText.find(strPart); i != std::string::npos; i = strText.find(strPart, i + 1)) ct++;
  return ct;
}

// A type record on the engine heap, charged to its own class, that its maker
// frees, or that lives to the end of the process.
template <class R, class... Args> R *NewKeptTypeRecord(const Args &...args) { return new (mdGetType<R>()) R(args...); }

// Frees the type records a test made when that test ends, each taken out of
// the registry first, so that no test leaves a record or a name behind.
class TestTypeRecords final : public ::testing::EmptyTestEventListener {
public:
  // Listens from the first record on; the listener list owns it.
  static TestTypeRecords &Get(void) {
    static TestTypeRecords *pttr = [] {
      TestTypeRecords *pttrNew = new TestTypeRecords;
      ::testing::UnitTest::GetInstance()->listeners().Append(pttrNew);
      return pttrNew;
    }();
    return *pttr;
  }
  void Keep(CDataType *pdt) { ttr_apdt.push_back(pdt); }
  void OnTestEnd(const ::testing::TestInfo &) override {
    // Newest first: a record may name an older one.
    for (auto it = ttr_apdt.rbegin(); it != ttr_apdt.rend(); ++it) {
      mdUnregisterDataType(*it);
      memDeleteObject(*it);
    }
    ttr_apdt.clear();
  }

private:
  std::vector<CDataType *> ttr_apdt;
};

// A type record that lasts until the end of the test that makes it.
template <class R, class... Args> R *NewTypeRecord(const Args &...args) {
  R *pdt = NewKeptTypeRecord<R>(args...);
  TestTypeRecords::Get().Keep(pdt);
  return pdt;
}
