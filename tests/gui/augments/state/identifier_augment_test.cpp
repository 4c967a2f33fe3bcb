/*
 * Checks where a node's full identifier comes from: its own identifier while it has no identifier
 * augment, and the augment's as soon as one is attached. The augment is created by its registered
 * type name and attached by hand, then its field is changed directly.
 */
#include <gtest/gtest.h>

#include "gui/augments/augment_family.h"
#include "gui/augments/state/identifier_augment.h"
#include "tests/gui/augments/augment_fixture.h"

namespace {
class IdentifierAugment : public AugmentFixture {};

// An identifier augment made by its type, as layouts make it.
CIdentifierAugment *AttachIdentifier(CGuiNode *pgn) {
  IGuiObject *pgoi = guiCreateObject(IDENT::FromText("Augment.Identifier"));
  // The result is null if the type is unknown or of another kind; the tests must check it before
  // use.
  CIdentifierAugment *pia = guiAugmentOf<CIdentifierAugment>(pgoi);
  if (pia != nullptr) guiAttachAugment(pgn, pia);
  return pia;
}
}  // namespace

TEST_F(IdentifierAugment, TheFullIdentifierComesFromTheAugmentEvenWhenEmpty) {
  CTestPanel *ptp = NewPanel({0, 0, 10, 10});
  guiSetNodeIdentifier(ptp, IDENT::FromText("Node.Own"));
  EXPECT_EQ(guiGetNodeFullIdentifier(ptp), IDENT::FromText("Node.Own"));
  CIdentifierAugment *pia = AttachIdentifier(ptp);
  ASSERT_NE(pia, nullptr);
  EXPECT_TRUE(pia->ia_bLeafCombiner);
  EXPECT_FALSE(pia->ia_bRecursiveCombine);
  // The augment's identifier is still unset, and there is no falling back to "Node.Own".
  EXPECT_EQ(guiGetNodeFullIdentifier(ptp), IDENT());
  pia->ia_idIdentifier = IDENT::FromText("Persisted.Name");
  EXPECT_EQ(guiGetNodeFullIdentifier(ptp), IDENT::FromText("Persisted.Name"));
  EXPECT_EQ(IIdentifierAugment::GetIdentifier(guiGetIdentifierAugment(ptp)), IDENT::FromText("Persisted.Name"));
}
