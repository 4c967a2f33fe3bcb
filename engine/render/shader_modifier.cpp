/*
 * Produces shader argument values at draw time from constants, graphs and gradients, and manages
 * the lists that own such modifiers. Apply works out the current value and hands it to
 * shaSetModifierValue with a source and a destination name. The animated kinds first turn the
 * current animation time into a loop phase with shaGetLoopPhase and sample their curve there.
 * Copying is deep throughout: a list clones its modifiers, and a modifier clones the value or
 * graph it owns, so no two owners share an object.
 */
#include "engine/render/shader_modifier.h"

#include <cmath>

#include "core/errors/code_guard.h"
#include "core/memory/memory.h"
#include "core/meta/walk/clone.h"
#include "core/meta/types/declare.h"
#include "engine/model/anim_time.h"
#include "engine/render/graph.h"
#include "engine/render/modifier_stack.h"

namespace {
// Returns null for a modifier of another class, and the CopyFrom methods then leave their object
// unchanged.
template <class T> const T *SameClass(const CShaderModifier &sm) {
  const T *p = dynamic_cast<const T *>(&sm);
  if (CODEGUARD_FAILS(p != nullptr)) return nullptr;
  return p;
}

// The new modifier is filled through CopyFrom, so a field left out there keeps its default in
// clones as well. The caller owns the result.
template <class T> CShaderModifier *CloneModifier(const T &sm) {
  T *p = new (mdGetType<T>()) T;
  p->CopyFrom(sm);
  return p;
}
}  // namespace

// The time is fixed point with 32 fraction bits, and the phase is its position within the period.
// With a period of 1.5 and a time of 7.75, the fraction gives 0.75 and the whole part 7 gives 1.0;
// their sum 1.75 folds to 0.25, a phase of about 0.167.
FLOAT shaGetLoopPhase(FLOAT fPeriod) {
  // Written as a negation so that a NaN period also ends here, along with zero and negative ones,
  // before any division.
  if (!(fPeriod > 0.0f)) return 0.0f;
  const DOUBLE dPeriod = fPeriod;
  const UQUAD uqTime = UQUAD(anmGetCurrentTime().value);
  const ULONG ulLow = ULONG(uqTime);
  const ULONG ulHigh = ULONG(uqTime >> 32);
  // In three parts, so that large times keep the fraction's precision.
  const DOUBLE a = std::fmod(DOUBLE(ulLow) / 4294967296.0, dPeriod);
  // The upper 16 bits of the whole part are read as signed. A time of 65537.5 with a period of
  // 1000 gives 536 here, 1 below and 0.5 above, which makes a phase of 0.5375.
  const DOUBLE b = std::fmod(DOUBLE(SLONG(ulHigh & 0xFFFF0000u)), dPeriod);
  const DOUBLE c = std::fmod(DOUBLE(ulHigh & 0xFFFFu), dPeriod);
  // Each part is smaller than the period but their sum may not be, hence the last remainder.
  return FLOAT(std::fmod(a + b + c, dPeriod) / dPeriod);
}

void CShaderModifier::UpdateInstance(CModelInstance *, const Matrix34f &) {}

// ---- constant

CConstantShaderModifier::~CConstantShaderModifier() {
  if (csm_psav != nullptr) memDeleteObject(csm_psav);
}

void CConstantShaderModifier::CopyFrom(const CShaderModifier &sm) {
  const CConstantShaderModifier *p = SameClass<CConstantShaderModifier>(sm);
  // Copying from itself must stop here, because the value is deleted below before the source's
  // value is cloned.
  if (p == nullptr || p == this) return;
  csm_idSrc = p->csm_idSrc;
  csm_idDst = p->csm_idDst;
  if (csm_psav != nullptr) memDeleteObject(csm_psav);
  csm_psav = p->csm_psav != nullptr ? p->csm_psav->Clone() : nullptr;
}

CShaderModifier *CConstantShaderModifier::Clone(void) const { return CloneModifier(*this); }

// A modifier without a value binds nothing, unlike the graph modifier, which binds 0 without its
// graph.
void CConstantShaderModifier::Apply(void) {
  if (csm_psav != nullptr) shaSetModifierValue(csm_idSrc, csm_idDst, csm_psav);
}

// ---- float graph

CFloatGraphShaderModifier::CFloatGraphShaderModifier(void) {
  // Starts with a graph of its own, which CopyFrom deletes before it takes over a copy.
  fgsm_pgrGraph = new (mdGetType<CValueGraph>()) CValueGraph;
}

CFloatGraphShaderModifier::~CFloatGraphShaderModifier() { grDeleteGraph(fgsm_pgrGraph); }

void CFloatGraphShaderModifier::CopyFrom(const CShaderModifier &sm) {
  const CFloatGraphShaderModifier *p = SameClass<CFloatGraphShaderModifier>(sm);
  if (p == nullptr || p == this) return;
  fgsm_idSrc = p->fgsm_idSrc;
  fgsm_idDst = p->fgsm_idDst;
  fgsm_fLoopPeriod = p->fgsm_fLoopPeriod;
  grDeleteGraph(fgsm_pgrGraph);
  if (p->fgsm_pgrGraph != nullptr) {
    // A deep copy through the metadata, as editors copy graphs.
    CMetaPointer mpCopy;
    // The source's own data type is passed, so the copy has the concrete graph class. The pointer
    // goes in as a CObject and must come out as one before the cast to CGraph, since the untyped
    // pointer between them carries no adjustment.
    mdCloneObject(mpCopy, CMetaPointer(p->fgsm_pgrGraph->mdGetDataType(), static_cast<CObject *>(p->fgsm_pgrGraph)));
    fgsm_pgrGraph = static_cast<CGraph *>(static_cast<CObject *>(mpCopy.mp_pvObject));
  }
}

CShaderModifier *CFloatGraphShaderModifier::Clone(void) const { return CloneModifier(*this); }

void CFloatGraphShaderModifier::Apply(void) {
  const FLOAT fPhase = shaGetLoopPhase(fgsm_fLoopPeriod);
  // A modifier read without its graph binds 0.
  fgsm_savfValue.value = fgsm_pgrGraph != nullptr ? fgsm_pgrGraph->GetValue(fPhase) : 0.0f;
  shaSetModifierValue(fgsm_idSrc, fgsm_idDst, &fgsm_savfValue);
}

// ---- gradient

void CGradientShaderModifier::CopyFrom(const CShaderModifier &sm) {
  const CGradientShaderModifier *p = SameClass<CGradientShaderModifier>(sm);
  if (p == nullptr || p == this) return;
  gsm_idSrc = p->gsm_idSrc;
  gsm_idDst = p->gsm_idDst;
  gsm_fLoopPeriod = p->gsm_fLoopPeriod;
  // The computed colour is not copied, because Apply sets it anew before binding it.
  gsm_gradGradient.CopyFrom(p->gsm_gradGradient);
}

CShaderModifier *CGradientShaderModifier::Clone(void) const { return CloneModifier(*this); }

void CGradientShaderModifier::Apply(void) {
  gsm_savcColor.value = gsm_gradGradient.GetColorAt(shaGetLoopPhase(gsm_fLoopPeriod));
  shaSetModifierValue(gsm_idSrc, gsm_idDst, &gsm_savcColor);
}

// ---- list

CShaderModifierList::CShaderModifierList(void) { sml_csmModifiers.SetGrowStep(16); }

CShaderModifierList::~CShaderModifierList() { DeleteModifiers(); }

void CShaderModifierList::DeleteModifiers(void) {
  for (INDEX i = 0; i < sml_csmModifiers.Count(); i++) {
    if (sml_csmModifiers[i] != nullptr) memDeleteObject(sml_csmModifiers[i]);
  }
  sml_csmModifiers.Clear();
}

// Without the self test the list would delete the modifiers it is about to clone. Null slots are
// copied as null, so positions match the source.
CShaderModifierList &CShaderModifierList::operator=(const CShaderModifierList &sml) {
  if (this == &sml) return *this;
  DeleteModifiers();
  for (INDEX i = 0; i < sml.sml_csmModifiers.Count(); i++) {
    const CShaderModifier *psm = sml.sml_csmModifiers[i];
    sml_csmModifiers.Add(psm != nullptr ? psm->Clone() : nullptr);
  }
  return *this;
}

// An empty list yields null rather than an empty copy, so callers must take null as no modifiers.
// Otherwise the caller owns the new list.
CShaderModifierList *CShaderModifierList::Clone(void) const {
  if (sml_csmModifiers.Count() == 0) return nullptr;
  CShaderModifierList *psml = new CShaderModifierList;
  *psml = *this;
  return psml;
}

MD_DECLARATIONS(Engine) {
  MD_CLASS(CShaderModifier, CObject, 1)
    MD_MEMBER(EPlatform, sm_ulPlatforms, 1, 0, "Platforms")
  MD_END_CLASS()

  MD_CLASS(CConstantShaderModifier, CShaderModifier, 1)
    MD_CAPTION("Constant Shader")
    MD_MEMBER(IDENT, csm_idSrc, 1, 0, "Source")
    MD_MEMBER(IDENT, csm_idDst, 2, 0, "Destination")
    MD_MEMBER(CShaderArgumentValue *, csm_psav, 3, SMF_NEW | SMF_DELETE | SMF_OWNED, "Value")
  MD_END_CLASS()

  MD_CLASS(CFloatGraphShaderModifier, CShaderModifier, 1)
    MD_CAPTION("Float graph shader")
    MD_MEMBER(IDENT, fgsm_idSrc, 1, 0, "Source")
    MD_MEMBER(IDENT, fgsm_idDst, 2, 0, "Destination")
    MD_MEMBER(CGraph *, fgsm_pgrGraph, 3, SMF_NEW | SMF_OWNED, "Graph")
    MD_MEMBER(FLOAT, fgsm_fLoopPeriod, 4, 0, "Loop period")
    MD_MEMBER(CShaderArgValFLOAT, fgsm_savfValue, 5, 0)
  MD_END_CLASS()

  MD_CLASS(CGradientShaderModifier, CShaderModifier, 1)
    MD_CAPTION("Gradient shader")
    MD_MEMBER(IDENT, gsm_idSrc, 1, 0, "Source")
    MD_MEMBER(IDENT, gsm_idDst, 2, 0, "Destination")
    MD_MEMBER(CGradient, gsm_gradGradient, 3, 0, "Gradient")
    MD_MEMBER(FLOAT, gsm_fLoopPeriod, 4, 0, "Loop period")
    MD_MEMBER(CShaderArgValCOLOR, gsm_savcColor, 5, 0)
  MD_END_CLASS()

  MD_STRUCT(CShaderModifierList, 1)
    MD_MEMBER(CDynamicContainer<CShaderModifier>, sml_csmModifiers, 1,
              SMF_NEW | SMF_DELETE | SMF_RESIZE | SMF_REARRANGE | SMF_OWNED, "Modifiers")
  MD_END_CLASS()
}
