/*
 * Builds ordered lists of file-type masks and describes the mask, filter and resource-reference
 * records to the metadata system. The filter constructors that take a mask run the default one
 * first, so the grow step is set before the first mask is added.
 */
#include "gui/core/settings/resource_filter.h"

#include "core/meta/types/declare.h"

namespace {
constexpr INDEX RF_GROW_STEP = 16;
}  // namespace

VirtualResource::VirtualResource(const char *strFirst, const char *strSecond)
    : vr_strFirst(strFirst), vr_strSecond(strSecond) {}

ResourceMask::ResourceMask(const char *strDescription, const char *strMasks, const char *strExtensions,
                           const char *strExtra)
    : rm_strDescription(strDescription),
      rm_strMasks(strMasks),
      rm_strExtensions(strExtensions),
      rm_strExtra(strExtra) {}

ResourceFilter::ResourceFilter(void) { rf_arm.SetGrowStep(RF_GROW_STEP); }

ResourceFilter::ResourceFilter(const ResourceMask &rm) : ResourceFilter() { Add(rm); }

ResourceFilter::ResourceFilter(const char *strDescription, const char *strMasks, const char *strExtensions)
    : ResourceFilter() {
  Add(strDescription, strMasks, strExtensions);
}

void ResourceFilter::Add(const ResourceMask &rm) { rf_arm.Push(rm); }

void ResourceFilter::Add(const char *strDescription, const char *strMasks, const char *strExtensions) {
  rf_arm.Push(ResourceMask(strDescription, strMasks, strExtensions));
}

void ResourceFilter::InsertFront(const ResourceMask &rm) {
  const ResourceMask rmCopy(rm);  // the mask may be one of ours
  rf_arm.Push();
  // Moves from the back, so each emptied slot is filled by the next step: [A, B] becomes [A, -,
  // B], then [-, A, B], and the copy fills slot 0.
  for (INDEX i = rf_arm.Count() - 1; i > 0; i--) rf_arm[i] = std::move(rf_arm[i - 1]);
  rf_arm[0] = rmCopy;
}

void ResourceFilter::Resize(INDEX ctMasks) {
  // A negative count means none; without this the shrinking loop would go on removing from an
  // empty array. Resize(3) on one mask keeps it and adds two empty ones.
  if (ctMasks < 0) ctMasks = 0;
  while (rf_arm.Count() > ctMasks) rf_arm.RemoveAt(rf_arm.Count() - 1);
  while (rf_arm.Count() < ctMasks) rf_arm.Push() = ResourceMask();
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_STRUCT(VirtualResource, 1)
    MD_MEMBER(CString, vr_strFirst, 1, 0)
    MD_MEMBER(CString, vr_strSecond, 2, 0)
  MD_END_CLASS()
  MD_STRUCT(ResourceMask, 1)
    MD_MEMBER(CString, rm_strDescription, 1, 0)
    MD_MEMBER(CString, rm_strMasks, 2, 0)
    MD_MEMBER(CString, rm_strExtensions, 3, 0)
    MD_MEMBER(CString, rm_strExtra, 4, 0)
  MD_END_CLASS()
  MD_STRUCT(ResourceFilter, 1)
    MD_MEMBER(CStaticStackArray<ResourceMask>, rf_arm, 1, 0)
  MD_END_CLASS()
}
