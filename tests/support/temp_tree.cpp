#include "tests/support/temp_tree.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

CTempTree::CTempTree(void) {
  static std::atomic<unsigned> _ctTrees{0};
  std::mt19937_64 rng(std::random_device{}() ^ std::chrono::steady_clock::now().time_since_epoch().count());
  for (int iTry = 0; iTry < 100; iTry++) {
    const fs::path path =
        fs::temp_directory_path() / ("quorvel-test-" + std::to_string(rng()) + "-" + std::to_string(_ctTrees++));
    std::error_code ec;
    if (fs::create_directory(path, ec)) {
      tt_strRoot = path.string() + "/";
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

CTempTree::~CTempTree(void) {
  std::error_code ec;
  // Written-protected folders inside must not keep their content.
  for (auto it = fs::recursive_directory_iterator(tt_strRoot, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(tt_strRoot, ec);
}

void CTempTree::WriteFile(const std::string &strRelative, const std::string &strBytes) const {
  const fs::path path(Path(strRelative));
  fs::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(strBytes.data(), std::streamsize(strBytes.size()));
}

std::string CTempTree::ReadFile(const std::string &strRelative) const {
  std::ifstream file(Path(strRelative), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void CTempTree::MakeFolder(const std::string &strRelative) const { fs::create_directories(Path(strRelative)); }

bool CTempTree::Exists(const std::string &strRelative) const {
  std::error_code ec;
  return fs::exists(fs::symlink_status(Path(strRelative), ec));
}
