/*
 * Declares the nodes that produce values in a macro's expression tree, and a small reader for
 * their results. Constants and variables can lend out a value they already store, while the other
 * nodes compute theirs through Evaluate. CMacroValue hides that difference from its user.
 * Operators and calls own their operands as child nodes and delete them. The precedences set in
 * the constructors rank the nodes for the parser, from 6000 for addition up to 10000 for constants
 * and variables.
 */
#pragma once
// The values of macro text: constants, variables, NULL, This, assignments,
// calls of functions by name (on an object or global), the four arithmetic
// operators and negation.

#include "engine/macro/macro_expression.h"
#include "engine/macro/macro_interpreter.h"
#include "engine/macro/macro_source.h"
#include "engine/macro/macro_variant.h"

#include <optional>

// The value of an expression (void for none): read where it lies when it
// lies somewhere already, else computed into a variant of its own.
class CMacroValue {
public:
  // Accepts null, which reads as void. A stored value is not copied, so the constant or variable
  // it lies in has to outlive this object.
  explicit CMacroValue(CObjectExpression *poe);
  // The pointer may lead into the object's own optional; a copy would keep pointing into the
  // original.
  CMacroValue(const CMacroValue &) = delete;
  CMacroValue &operator=(const CMacroValue &) = delete;
  const CVariant &Get(void) const { return *mv_pvnt; }

private:
  // Empty when the value was found stored elsewhere.
  std::optional<CVariant> mv_ovntComputed;
  const CVariant *mv_pvnt;
};

// Holds the value ready as a variant, so that evaluation needs no conversion. Derived classes keep
// the typed member that is edited and printed, and rebuild the variant from it.
class CConstObjectExpression : public CObjectExpression {
public:
  MD_DECLARE_TYPE()
  CVariant me_vntValue;  // kept equal to the typed member
  // Higher than the precedence of every operator below, the highest of which is negation with
  // 9000.
  CConstObjectExpression(void) { me_iPrecedence = 10000; }
  void Evaluate(CVariant &vntResult) override { vntResult = me_vntValue; }
  // Lets CMacroValue read the constant in place; the pointer is good as long as the node lives.
  const CVariant *GetStoredValue(void) override { return &me_vntValue; }
  CString GetTemplate(void) override { return "^?"; }
  // Sets the value from the typed member.
  virtual void UpdateValue(void) = 0;
};

class CFloatConstObjectExpression : public CConstObjectExpression {
public:
  MD_DECLARE_TYPE()
  FLOAT me_fValue = 0.0f;
  // Leaves the variant void although the member is already 0; UpdateValue has to run before the
  // node is evaluated, as the hook after reading does.
  CFloatConstObjectExpression(void) = default;
  // A virtual call in a constructor reaches the version of the class under construction. It is
  // made here, and not in the base, because the base's is pure and the typed member is not yet set
  // at that point.
  explicit CFloatConstObjectExpression(FLOAT f) : me_fValue(f) { UpdateValue(); }
  void UpdateValue(void) override { me_vntValue = CVariant::FromFloat(me_fValue); }
  CDataType *GetValueType(void) override;
  void Print(CMacroSource &msrc) override;
  static CString GetDisplayName(void) { return "Float"; }
};

class CIntegerConstObjectExpression : public CConstObjectExpression {
public:
  MD_DECLARE_TYPE()
  SLONG me_slValue = 0;
  CIntegerConstObjectExpression(void) = default;
  explicit CIntegerConstObjectExpression(SLONG sl) : me_slValue(sl) { UpdateValue(); }
  // The stored kind has to agree with GetValueType, which answers INDEX.
  void UpdateValue(void) override { me_vntValue = CVariant::FromIndex(me_slValue); }
  CDataType *GetValueType(void) override;
  void Print(CMacroSource &msrc) override;
  static CString GetDisplayName(void) { return "Integer"; }
};

class CStringConstObjectExpression : public CConstObjectExpression {
public:
  MD_DECLARE_TYPE()
  CString me_strValue;
  CStringConstObjectExpression(void) = default;
  explicit CStringConstObjectExpression(const CString &str) : me_strValue(str) { UpdateValue(); }
  void UpdateValue(void) override { me_vntValue = CVariant::FromString(me_strValue); }
  CDataType *GetValueType(void) override;
  void Print(CMacroSource &msrc) override;
  CString GetTemplate(void) override { return "\"^\""; }
  static CString GetDisplayName(void) { return "String"; }
};

// Keeps only the name. The variable is looked up at each evaluation, so the node follows the
// current thread and the variable's latest value.
class CVarObjectExpression : public CObjectExpression {
public:
  MD_DECLARE_TYPE()
  IDENT voe_idVar;
  CVarObjectExpression(void) { me_iPrecedence = 10000; }
  // Does not run the default constructor, so the precedence is set here again.
  explicit CVarObjectExpression(const char *strName) : voe_idVar(IDENT::FromText(strName)) { me_iPrecedence = 10000; }
  void GatherVariables(CStaticStackArray<IDENT> &aidVariables) override;
  void Evaluate(CVariant &vntResult) override;
  // Points into the thread's variable instance, so a later assignment may show through the
  // pointer; null when the variable is not found.
  const CVariant *GetStoredValue(void) override;
  CDataType *GetValueType(void) override;
  void Print(CMacroSource &msrc) override;
  CString GetTemplate(void) override { return "^?"; }
  static CString GetDisplayName(void) { return "Var"; }
};

class CNullObjectExpression : public CObjectExpression {
public:
  MD_DECLARE_TYPE()
  CNullObjectExpression(void) { me_iPrecedence = 10000; }
  // The result is a handle variant around an empty handle, not the void variant that a missing
  // value gives.
  void Evaluate(CVariant &vntResult) override { vntResult = CVariant::FromHandle(CMetaHandle()); }
  void Print(CMacroSource &msrc) override;
  CString GetTemplate(void) override { return "Null"; }
  static CString GetDisplayName(void) { return "NULL"; }
};

class CThisObjectExpression : public CObjectExpression {
public:
  MD_DECLARE_TYPE()
  void Evaluate(CVariant &vntResult) override;
  CDataType *GetValueType(void) override;
  void Print(CMacroSource &msrc) override;
  CString GetTemplate(void) override { return "This"; }
  static CString GetDisplayName(void) { return "This"; }
};

class CAssignmentObjectExpression : public CObjectExpression {
public:
  MD_DECLARE_TYPE()
  IDENT me_idVar;
  // Null until Parse or a file fills it; evaluation then assigns nothing.
  CObjectExpression *me_poeValue = nullptr;  // owned
  CAssignmentObjectExpression(void) = default;
  // Sets the target only; Parse reads the value.
  explicit CAssignmentObjectExpression(const char *strName) : me_idVar(IDENT::FromText(strName)) {}
  ~CAssignmentObjectExpression() override;
  void GatherVariables(CStaticStackArray<IDENT> &aidVariables) override;
  // The global of the name when the interpreter has one, else the thread's
  // variable; the value is the assigned one.
  void Evaluate(CVariant &vntResult) override;
  void Print(CMacroSource &msrc) override;
  void Parse(void) override;
  CString GetTemplate(void) override { return "^?=?"; }
  static CString GetDisplayName(void) { return "Var ="; }
};

class CFunctionObjectExpression : public CObjectExpression {
public:
  MD_DECLARE_TYPE()
  CObjectExpression *foe_poeObject = nullptr;  // owned; null for a global function
  // Looked up by its text at each call, so the node holds no link to the function itself.
  IDENT foe_idFunction;
  // The order here is the order in which the arguments are evaluated, passed and printed.
  CDynamicContainer<CMacroVariant> foe_cmvFunctionArguments;  // owned
  CFunctionObjectExpression(void);
  ~CFunctionObjectExpression() override;
  void GatherVariables(CStaticStackArray<IDENT> &aidVariables) override;
  void Evaluate(CVariant &vntResult) override;
  // Null when the return type cannot be told without running the call.
  CDataType *GetValueType(void) override;
  void Print(CMacroSource &msrc) override;
  CString GetTemplate(void) override { return "^?.?()"; }
  static CString GetDisplayName(void) { return "Function"; }
};

// Does the work shared by the two-operand operators: ownership, evaluation order and printing. A
// derived class supplies just the operation and its sign.
class CBinaryObjectExpression : public CObjectExpression {
public:
  MD_DECLARE_TYPE()
  CObjectExpression *ms_poeOperandA = nullptr;  // owned
  CObjectExpression *ms_poeOperandB = nullptr;  // owned
  ~CBinaryObjectExpression() override;
  void GatherVariables(CStaticStackArray<IDENT> &aidVariables) override;
  void ParseFirstOperand(CMacroExpression *pme) override;
  void ParseSecondOperand(CMacroExpression *pme) override;
  void Evaluate(CVariant &vntResult) override;
  void Print(CMacroSource &msrc) override;
  // Called only with both operands present and evaluated; either value may still be void.
  virtual void ApplyOperator(const CVariant &vntA, const CVariant &vntB, CVariant &vntResult) = 0;
  virtual void PrintOperator(CMacroSource &msrc) = 0;
};

// Operation is the name of a static function of CVariant, pasted behind the scope operator, so it
// must be written without quotes. The generated classes still need their own entry in the type
// declarations.
#define MAC_ARITHMETIC_EXPRESSION(Class, Operator, Template, Name, Precedence, Operation)          \
  class Class : public CBinaryObjectExpression {                                                   \
  public:                                                                                          \
    MD_DECLARE_TYPE()                                                                              \
    Class(void) { me_iPrecedence = Precedence; }                                                   \
    void ApplyOperator(const CVariant &vntA, const CVariant &vntB, CVariant &vntResult) override { \
      vntResult = CVariant::Operation(vntA, vntB);                                                 \
    }                                                                                              \
    void PrintOperator(CMacroSource &msrc) override { msrc.Write(Operator); }                      \
    CString GetTemplate(void) override { return Template; }                                        \
    static CString GetDisplayName(void) { return Name; }                                           \
  };
// Multiplication and division rank above addition and subtraction: 1+2*3 groups as 1+(2*3) and
// gives 7, not 9.
MAC_ARITHMETIC_EXPRESSION(CAddObjectExpression, "+", "^?+?", "Add", 6000, Add)
MAC_ARITHMETIC_EXPRESSION(CSubstractObjectExpression, "-", "^?-?", "Substract", 6000, Sub)
MAC_ARITHMETIC_EXPRESSION(CMultiplyObjectExpression, "*", "^?*?", "Multiply", 7000, Mul)
MAC_ARITHMETIC_EXPRESSION(CDivideObjectExpression, "/", "^?/?", "Divide", 7000, Div)
#undef MAC_ARITHMETIC_EXPRESSION

class CNegObjectExpression : public CObjectExpression {
public:
  MD_DECLARE_TYPE()
  CObjectExpression *ms_poeOperand = nullptr;  // owned
  // Lies between the binary operators and the constants, so -a*b negates a first and then
  // multiplies.
  CNegObjectExpression(void) { me_iPrecedence = 9000; }
  ~CNegObjectExpression() override;
  void GatherVariables(CStaticStackArray<IDENT> &aidVariables) override;
  void ParseFirstOperand(CMacroExpression *pme) override;
  void Evaluate(CVariant &vntResult) override;
  void Print(CMacroSource &msrc) override;
  CString GetTemplate(void) override { return "-?"; }
  static CString GetDisplayName(void) { return "Negate"; }
};
