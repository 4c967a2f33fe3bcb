// The format gives every buffer holder of a render mesh a buffer of its
// own: a damaged file that makes two holders share one is refused on read,
// and nothing of it is left.

#include <gtest/gtest.h>

#include "core/errors/exception.h"
#include "core/files/virtual_paths.h"
#include "core/meta/files/meta_binary_writer_file.h"
#include "core/meta/types/data_type.h"
#include "core/resources/stock.h"
#include "platform/gfx/vertex_buffers.h"
#include "tests/engine/model/model_test_support.h"
#include "tests/engine/model/resource_seeds.h"
#include "tests/support/temp_tree.h"
#include "tests/support/thrown_message.h"

namespace {
class ResourceFileSharing : public ::testing::Test {
protected:
  void SetUp() override { RegisterModelTestTypes(); }
};
}  // namespace

TEST_F(ResourceFileSharing, HoldersSharingABufferAreRefusedAndNothingIsLeft) {
  const ResourceSeedKind *prsk = FindResourceSeedKind("mesh");
  ASSERT_NE(prsk, nullptr);
  const BOOL bText = md_bSaveAsText;
  md_bSaveAsText = TRUE;
  const std::string strMesh = prsk->rsk_pfBytes();
  md_bSaveAsText = bText;
  // The holders' counted pointers, in the order of the file: the index
  // buffer's holder, then the two vertex buffers' (the mesh's only counted
  // pointers that name objects).
  std::vector<size_t> aiHolders;
  for (size_t i = strMesh.find("SmartPtr: "); i != std::string::npos; i = strMesh.find("SmartPtr: ", i + 1)) {
    if (strMesh[i + 10] != '-') aiHolders.push_back(i + 10);
  }
  ASSERT_EQ(aiHolders.size(), 3u);
  const auto Value = [&](size_t i) { return strMesh.substr(i, strMesh.find('\n', i) - i); };
  struct Case {
    const char *c_strName;
    size_t c_iHolder, c_iSharedWith;
  };
  const Case aCases[] = {
      {"two vertex holders", 2, 1},
      {"a vertex holder and the index holder", 1, 0},
  };
  const SLONG ctBuffers = mdGetType<CVertexBuffer>()->dt_mcMemory.dtm_ctLive;
  for (const Case &c : aCases) {
    CTempTree tt;
    filSetRootDirectory(tt.Root().c_str());
    std::string strDamaged = strMesh;
    strDamaged.replace(aiHolders[c.c_iHolder], Value(aiHolders[c.c_iHolder]).size(),
                       Value(aiHolders[c.c_iSharedWith]));
    tt.WriteFile("Meshes/Shared.msh", strDamaged);
    const std::string strThrown = ThrownMessage([] { resObtainResourceFile("Meshes/Shared.msh"); });
    EXPECT_NE(strThrown.find("Two buffer holders of the mesh share one buffer."), std::string::npos)
        << c.c_strName << ": " << strThrown;
    CString strFound;
    EXPECT_EQ(resFindFileInStock("Meshes/Shared.msh", strFound), nullptr) << c.c_strName;
    EXPECT_EQ(mdGetType<CVertexBuffer>()->dt_mcMemory.dtm_ctLive, ctBuffers) << c.c_strName;
  }
  filInitPaths();
}
