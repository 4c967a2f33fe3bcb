#include "engine/model/envelope_provider.h"

#include "core/meta/types/declare.h"

void CEnvelopeProvider::NotifyEditMode(BOOL) {}
void CEnvelopeProvider::CollectTargets(CStaticStackArray<CEnvelopeTarget> &) {}
void CEnvelopeProvider::CollectChannelDefaults(IDENT, CStaticStackArray<CChannelDefault> &) {}
void CEnvelopeProvider::NotifyChanged(void) {}
// Nothing sets the module-wide matrix it answers: all zeros.
Matrix34f CEnvelopeProvider::GetTargetMatrix(IDENT) { return {}; }
Matrix34f CEnvelopeProvider::GetTargetRelativeMatrix(IDENT, const Matrix34f &m) { return m; }
Matrix34f CEnvelopeProvider::GetRootMatrix(void) { return MTH_IDENTITY34; }
Box3f CEnvelopeProvider::GetTargetBox(IDENT) { return {3.0e38f, 3.0e38f, 3.0e38f, -3.0e38f, -3.0e38f, -3.0e38f}; }

// Neutral until envelope targets exist.
IDENT CEnvelopeProvider::GetParentTargetName(IDENT) { return IDENT(); }

// Neutral until envelope targets exist.
void CEnvelopeProvider::RenderTarget(const Matrix34f &, IDENT, BOOL, BOOL) {}

// Neutral until envelope targets exist.
BOOL CEnvelopeProvider::IntersectTarget(const Matrix34f &, IDENT, const Ray3f &) { return FALSE; }

MD_DECLARATIONS(Engine) {
  MD_CLASS(CEnvelopeProvider, CObject, 1)
  MD_END_CLASS()
}
