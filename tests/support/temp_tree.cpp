#include "tests/support/temp_tree.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
void RemoveTree(const std::string &strRoot) {
  std::error_code ec;
  // Written-protected folders inside must not keep their content.
  for (auto it = fs::recursive_directory_iterator(strRoot, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(strRoot, ec);
}

// A death test's child runs its test again in a fresh process and ends
// there without the fixture's teardown, so the folders it made are removed
// when it exits.
struct ChildTrees {
  std::mutex ct_mx;
  std::vector<std::string> ct_astrRoots;
};

ChildTrees &ChildTreesToRemove(void) {
  static ChildTrees *_pct = new ChildTrees;  // outlives every static destructor
  return *_pct;
}

void RemoveChildTrees(void) {
  ChildTrees &ct = ChildTreesToRemove();
  std::lock_guard<std::mutex> lg(ct.ct_mx);
  for (const std::string &strRoot : ct.ct_astrRoots) RemoveTree(strRoot);
  ct.ct_astrRoots.clear();
}

void RemoveAtExitInDeathTestChild(const std::string &strRoot) {
  if (GTEST_FLAG_GET(internal_run_death_test).empty()) return;
  static const bool _bRegistered = std::atexit(&RemoveChildTrees) == 0;
  if (!_bRegistered) return;
  ChildTrees &ct = ChildTreesToRemove();
  std::lock_guard<std::mutex> lg(ct.ct_mx);
  ct.ct_astrRoots.push_back(strRoot);
}
}  // namespace

CTempTree::CTempTree(void) {
  static std::atomic<unsigned> _ctTrees{0};
  std::mt19937_64 rng(std::random_device{}() ^ std::chrono::steady_clock::now().time_since_epoch().count());
  for (int iTry = 0; iTry < 100; iTry++) {
    const fs::path path =
        fs::temp_directory_path() / ("quorvel-test-" + std::to_string(rng()) + "-" + std::to_string(_ctTrees++));
    std::error_code ec;
    if (fs::create_directory(path, ec)) {
      tt_strRoot = path.string() + "/";
      tt_pidMaker = getpid();
      RemoveAtExitInDeathTestChild(tt_strRoot);
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

// A death test's forked child that ends through exit() runs the destructors
// of static trees too: the tree is its parent's, which goes on using it.
CTempTree::~CTempTree(void) {
  if (getpid() == tt_pidMaker) RemoveTree(tt_strRoot);
}

void CTempTree::WriteFile(const std::string &strRelative, const std::string &strBytes) const {
  const fs::path path(Path(strRelative));
  fs::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(strBytes.data(), std::streamsize(strBytes.size()));
}

std::string CTempTree::ReadFile(const std::string &strRelative) const { return ttReadWholeFile(Path(strRelative)); }

std::string ttReadWholeFile(const std::string &strPath) {
  // In one read: the tests compare whole installers, and a character at a
  // time through an unoptimised stream costs seconds for each.
  std::ifstream file(strPath, std::ios::binary);
  std::string str;
  char ach[1 << 16];
  while (file.read(ach, sizeof(ach)) || file.gcount() > 0) str.append(ach, size_t(file.gcount()));
  return str;
}

void CTempTree::MakeFolder(const std::string &strRelative) const { fs::create_directories(Path(strRelative)); }

bool CTempTree::Exists(const std::string &strRelative) const {
  std::error_code ec;
  return fs::exists(fs::symlink_status(Path(strRelative), ec));
}
