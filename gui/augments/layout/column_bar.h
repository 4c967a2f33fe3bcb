#pragma once
// The column bar ("Decorator.ColumnBar"): a strip along one side of its host
// that shows the headers of a multi-column view. Each column's width is a
// share (ratio) of the bar's client width; invisible extenders lie on the
// boundaries, and dragging one changes that column's ratio, lays the headers
// out again, fires "Event.ColumnsModified" on the bar and stores the ratios
// in the preserved data under the bar's full identifier, so that the widths
// survive the run and every bar of that identifier follows. A bar at the top
// or bottom follows its host's horizontal scroll offset, one at the left or
// right the vertical one.

#include "core/containers/static_stack_array.h"
#include "core/strings/string.h"
#include "gui/augments/decorators/base_decorator.h"
#include "gui/core/nodes/custom_data.h"

class CColumnBarItem {
public:
  IDENT cbi_idIdent;
  FLOAT cbi_fSizeRatio = 0.0f;  // of the bar's client width; not bounded
  CString cbi_strCaption;
  IDENT cbi_idIcon;  // stored only
  CGuiNode *cbi_pgniItem = nullptr;      // the header (a label), a child of the bar
  CGuiNode *cbi_peniExtender = nullptr;  // the extender at the right boundary, a child of the bar
};

template <> struct ContainerElementType<CColumnBarItem> {
  static CDataType *Get(void) { return md_pdtTypeOf<CColumnBarItem>; }
};

// One preserved column.
class CColumnPData {
public:
  IDENT cpd_idIdentifier;
  FLOAT cpd_fSizeRatio = 0.0f;
};

template <> struct ContainerElementType<CColumnPData> {
  static CDataType *Get(void) { return md_pdtTypeOf<CColumnPData>; }
};

// The preserved ratios of one bar, keyed by the bar's full identifier.
class CColumnBarPData : public CCustomData {
public:
  MD_DECLARE_TYPE()
  CStaticStackArray<CColumnPData> cbpd_acpdColumns;

  CColumnBarPData(void) { cbpd_acpdColumns.SetGrowStep(16); }
};

class IColumnBar : public IBaseDecorator {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; a null or foreign handle is a report and the
  // neutral answer.
  // Both place the strip at the side; neither compares with the old value.
  static void SetSide(IColumnBar *pcbi, GNodeSide gns);
  static void SetSize(IColumnBar *pcbi, SLONG slSize);
  // Appends a column; identifiers are not checked for duplicates.
  static void AddItem(IColumnBar *pcbi, const char *strCaption, IDENT idIcon, FLOAT fRatio, IDENT idIdent);
  static INDEX GetItemCount(IColumnBar *pcbi);
  // The first column with the identifier, or -1.
  static INDEX FindItem(IColumnBar *pcbi, IDENT idIdent);
  // The column's ratio times the total; an identifier of no column is a
  // report and 0.
  static FLOAT GetItemSize(IColumnBar *pcbi, IDENT idIdent, SLONG slTotal);
  static FLOAT GetTotalRatio(IColumnBar *pcbi);
  // Appends every column's identifier, in column order.
  static void CollectItemIdents(IColumnBar *pcbi, CStaticStackArray<IDENT> &aidOut);
  // Takes the ratios preserved under the bar's full identifier.
  static void LoadRatios(IColumnBar *pcbi);
};

class CColumnBar : public CBaseDecorator {
public:
  MD_DECLARE_TYPE()
  SLONG cb_slSize = 10;
  GNodeSide cb_gns = GNS_TOP;
  CStaticStackArray<CColumnBarItem> cb_acbiItems;

  CColumnBar(void) { cb_acbiItems.SetGrowStep(16); }

  BOOL HandleMessage(IDENT idMessage) override;
  void AdjustParentClientBox(Box2l &boxClient) override;
  void ComputeLogicalSize(Vector2l &vOut, const Box2l &boxClient) override;
  BOOL PaintContent(CDrawPort *pdpClient) override;

  void ApplySidePlacement(void);
  // Places every header and extender at the running sums of the ratios and
  // fires "Event.ColumnsModified".
  void UpdateLayout(void);
  void StoreRatios(void);
  // Reads the preserved ratios; TRUE when a ratio changed.
  BOOL ReadRatios(void);
  FLOAT TotalRatio(void) const;
  INDEX FindItem(IDENT idIdent) const;
};

IColumnBar *guiCreateColumnBarDecorator(CGuiNode *pgnParent, GNodeSide gns, SLONG slSize, IDENT idIdentifier);
// The record of the identifier in the holder; when missing and bCreate, a
// new empty one is added and returned. Null when there is none.
CColumnBarPData *guiGetColumnBarPData(CCustomDataHolder *pcdh, IDENT idIdentifier, BOOL bCreate);
