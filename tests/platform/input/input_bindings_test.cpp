/*
 * Checks, through the engine's run-time type descriptions, that bound commands start empty and
 * that an array of bound controls gives back the memory of its strings. Each test registers the
 * types before it asks for one. The memory tests compare readings of the allocator's total, so
 * nothing unrelated may allocate between two readings.
 */
#include "platform/input/input_bindings.h"

#include "core/memory/memory.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/data_type_functions.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/type_linking.h"
#include "engine/core/engine_metadata.h"

#include <gtest/gtest.h>

namespace {
void RegisterTypes(void) {
  // The tests share one process and may run alone or in any order, so each calls this and the flag
  // lets the registration run once.
  static bool bDone = false;
  if (bDone) return;
  bDone = true;
  mdRegisterBuiltInTypes();
  mdRegisterCoreMetadata();
  mdRegisterEngineMetadata();
  mdUpdateDataTypes();
}
}  // namespace

TEST(InputBinding, ARegisteredCommandStartsEmpty) {
  RegisterTypes();
  const CMetaPointer mp = mdCreateObject(mdGetType<CBoundCommand>());
  ASSERT_NE(mp.mp_pvObject, nullptr);
  const CBoundCommand *pbcm = static_cast<const CBoundCommand *>(mp.mp_pvObject);
  EXPECT_STREQ(pbcm->bcm_idCommand.GetText(), "");
  EXPECT_STREQ(pbcm->bcm_strCommandHRF.Text(), "");
  EXPECT_EQ(pbcm->bcm_abctControls.Count(), 0);
  EXPECT_EQ(pbcm->bcm_ulFlags, 0u);
  EXPECT_EQ(pbcm->bcm_slSortOrder, 0);
  mdDeleteObject(mp.mp_pdtType, mp.mp_pvObject);
}

TEST(InputBinding, DeletingAnArrayOfControlsFreesEveryString) {
  RegisterTypes();
  CDataType *pdt = mdGetType<CBoundControl>();
  // Read after the type lookup, so that the difference comes from the array and its strings.
  const SQUAD sqBefore = memGetStatistics().ms_slAllocated;
  const CMetaPointer mp = pdt->dt_pdtfFunctions->Get<MDS_NEW>()(pdt, 3);
  ASSERT_NE(mp.mp_pvObject, nullptr);
  CBoundControl *abct = static_cast<CBoundControl *>(mp.mp_pvObject);
  for (INDEX i = 0; i < 3; i++) {
    abct[i].bct_strDevice = "Keyboard+Mouse";
    abct[i].bct_strControl = "Mouse Button 5";
    abct[i].bct_strModDevice = "Keyboard+Mouse";
    abct[i].bct_strModControl = "Left Shift";
  }
  EXPECT_GT(memGetStatistics().ms_slAllocated, sqBefore);
  // Twelve strings, four in each of the 3 controls, have to go along with the array for the total
  // to return to sqBefore.
  pdt->dt_pdtfFunctions->Get<MDS_DELETE>()(pdt, abct, 3);
  EXPECT_EQ(memGetStatistics().ms_slAllocated, sqBefore);
}

TEST(InputBinding, BindingsDeleteTheirData) {
  RegisterTypes();
  const CMetaPointer mp = mdCreateObject(mdGetType<CInputBindings>());
  CInputBindings *pib = static_cast<CInputBindings *>(mp.mp_pvObject);
  ASSERT_NE(pib, nullptr);
  // Taken once the bindings object exists, so the growth below comes from the data, the pushed
  // command and its string.
  const SQUAD sqBefore = memGetStatistics().ms_slAllocated;
  pib->ib_pibdData = static_cast<CInputBindingsData *>(mdCreateObject(mdGetType<CInputBindingsData>()).mp_pvObject);
  pib->ib_pibdData->ibd_abcmCommands.Push().bcm_strCommandHRF = "Jump";
  EXPECT_GT(memGetStatistics().ms_slAllocated, sqBefore);
  mdDeleteObject(mp.mp_pdtType, pib);
}
