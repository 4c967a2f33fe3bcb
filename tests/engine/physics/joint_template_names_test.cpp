// Every joint kind as the registry knows it: the template found by its
// class name, its display name, and the joint of the matching class it makes.

#include <gtest/gtest.h>

#include <string>

#include "core/memory/memory.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/type_operations.h"
#include "core/meta/types/type_registry.h"
#include "engine/physics/joint.h"
#include "tests/engine/physics/physics_test_support.h"

// Builds both class names from the short kind: "Wheel" gives CWheelJointTemplate to look up and
// CWheelJoint to expect from CreateJoint. A new kind thus needs one table line, provided its
// classes follow that pattern.
TEST(JointTemplateNames, EveryKindIsFoundByNameDescribedAndMakesItsJoint) {
  // The lookups by name below need the types registered first.
  RegisterPhysicsTestTypes();
  const struct {
    const char *strKind;
    const char *strDisplayName;
  } aKinds[] = {
      {"Wheel", "Wheel joint"},
      {"Turret", "Turret joint"},
      {"Slider", "Slider joint"},
      {"Parachuting", "Parachuting joint"},
      {"Manipulator", "Manipulator joint"},
      {"LinearMotion", "Linear motion joint"},
      {"GenericMotor", "Generic motor joint"},
      {"Cone", "Cone joint"},
      {"Balance", "Balance joint"},
      {"AngularMotion", "Angular motion joint"},
      {"Aircraft", "Aircraft joint"},
  };
  for (const auto &k : aKinds) {
    SCOPED_TRACE(k.strKind);
    const std::string strTemplate = std::string("C") + k.strKind + "JointTemplate";
    CDataType *pdt = mdFindDataTypeByName(strTemplate.c_str());
    // Fatal, because the type is used to create the object in the next step.
    ASSERT_NE(pdt, nullptr);
    CObject *pobj = static_cast<CObject *>(mdCreateObject(pdt).mp_pvObject);
    ASSERT_NE(pobj, nullptr);
    EXPECT_STREQ(mdDescribeObject(pdt, pobj).Text(), k.strDisplayName);
    // The static cast checks nothing at run time; it relies on the name having found a template
    // type.
    CJoint *pjo = static_cast<CJointTemplate *>(pobj)->CreateJoint();
    const std::string strJoint = std::string("C") + k.strKind + "Joint";
    // Types are compared by descriptor address, so the joint must report the very entry the
    // registry holds.
    EXPECT_EQ(pjo->mdGetDataType(), mdFindDataTypeByName(strJoint.c_str()));
    EXPECT_EQ(pjo->jo_pboSrc, nullptr);  // made unlinked
    EXPECT_EQ(pjo->jo_fBreakForce, -1.0f);
    // The joint and its template are separate objects, and each is deleted here.
    memDeleteObject(pjo);
    memDeleteObject(pobj);
  }
}
