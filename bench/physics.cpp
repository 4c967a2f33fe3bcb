// Stacks of boxes on a ground plane stepped by the engine's physics (one
// worker, run by the stepping thread through the tests' step driver, as
// ODE's runs on the caller) against ODE's
// quick step doing the same work: the same boxes, masses, gravity, step
// length, iteration count and simulated time, and contacts made the same way
// every step (one per box corner lying on the surface below it, no collision
// detection on either side).

#include <ode/ode.h>

#include <cmath>
#include <vector>

#include "bench/support/ratio_reporter.h"
#include "core/memory/memory.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/type_linking.h"
#include "core/objects/ptr.h"
#include "engine/physics/body.h"
#include "engine/physics/cluster_solver.h"
#include "engine/physics/physics_pool.h"
#include "engine/world/world.h"
#include "tests/support/physics_step_driver.h"
#include "tests/support/test_contacts.h"

namespace {
// Lets a stack of unit boxes settle in the engine and in ODE and times the whole run, world
// creation and teardown included. Stack gives the starting centres and Supports finds which boxes
// lie under each one; both runs take their contact pairs from these, so they solve the same
// problem. Each benchmark iteration builds a fresh world, renews the contacts before every step
// and destroys the world again. The final height of the last box is reported as the counter "top",
// so that the two results can be compared.
constexpr FLOAT STEP = 0.01f;
constexpr INDEX CT_STEPS = 200;  // two simulated seconds
constexpr INDEX ITERATIONS = 10;
constexpr FLOAT GRAVITY = -30.0f;
constexpr FLOAT MARGIN = 0.01f;

// Centre of a box in the plane z = 0; its faces lie 0.5 away on each side.
struct BoxPlace {
  FLOAT x, y;
};

// A column of 20 unit boxes, or a pyramid 10 wide (55 boxes), slightly apart
// so that they settle.
std::vector<BoxPlace> Stack(bool bPyramid) {
  std::vector<BoxPlace> a;
  if (!bPyramid) {
    // Boxes are added from the ground up, so the last one is the top box whose height both runs
    // report. Centres 1.001 apart leave a gap of 0.001 between faces, well inside MARGIN, so
    // contacts exist from the first step.
    for (INDEX i = 0; i < 20; i++) a.push_back({0.0f, 0.5f + FLOAT(i) * 1.001f});
    return a;
  }
  for (INDEX iRow = 0; iRow < 10; iRow++) {
    for (INDEX i = 0; i < 10 - iRow; i++) {
      // Each row moves over by half the 1.2 spacing: box 0 of row 1 stands at x = 0.6, midway
      // between the boxes at 0 and 1.2 below it.
      a.push_back({FLOAT(i) * 1.2f + FLOAT(iRow) * 0.6f, 0.5f + FLOAT(iRow) * 1.001f});
    }
  }
  return a;
}

// The boxes under each box of the stack (up to two); none for the ground.
std::vector<std::vector<INDEX>> Supports(const std::vector<BoxPlace> &a) {
  std::vector<std::vector<INDEX>> aai(a.size());
  for (size_t i = 0; i < a.size(); i++) {
    for (size_t j = 0; j < a.size(); j++) {
      // The height window accepts just the next layer down, which is 1.001 lower, and refuses the
      // same row and the layer 2.002 lower. Sideways, a pyramid box at 0.6 takes those at 0 and
      // 1.2 but not the one at 2.4, which is 1.8 away.
      if (a[j].y < a[i].y - 0.5f && a[j].y > a[i].y - 1.5f && std::fabs(a[j].x - a[i].x) < 1.0f) {
        aai[i].push_back(INDEX(j));
      }
    }
  }
  return aai;
}

void RegisterTypes(void) {
  // The benchmark library may call a benchmark function several times, and two benchmarks come
  // through here, so registration is limited to the first call.
  static bool bDone = false;
  if (bDone) return;
  bDone = true;
  mdRegisterBuiltInTypes();
  mdProcessModuleDeclarations("Core");
  mdProcessModuleDeclarations("Engine");
  mdUpdateDataTypes();
}

void RunEngine(benchmark::State &state, bool bPyramid) {
  RegisterTypes();
  const std::vector<BoxPlace> aPlaces = Stack(bPyramid);
  const std::vector<std::vector<INDEX>> aaiSupport = Supports(aPlaces);
  phy_iMaxThreads = 1;
  phy_iAccIterations = ITERATIONS;
  phy_bSleeping = FALSE;
  FLOAT fTop = 0.0f;
  for (auto _ : state) {
    Ptr<CWorld> pwo = new (mdGetType<CWorld>()) CWorld;
    pwo->wo_vGravity = {0.0f, GRAVITY, 0.0f};
    wldSetCurrentWorld(pwo);
    std::vector<CBody *> apbo;
    CTestContacts tc;
    tc.tc_fMargin = MARGIN;
    tc.tc_bWithinLowerFace = FALSE;
    for (const BoxPlace &bp : aPlaces) {
      CDynamicBody *pbo = new (mdGetType<CDynamicBody>()) CDynamicBody;
      pbo->SetRelPlacement({{0, 0, 0, 1}, {bp.x, bp.y, 0.0f}});
      pbo->Initialize();
      pbo->SetMassProperties({PRT_BOX, 1, 1, 1}, 1.0f);
      pbo->ClearFlags(ASF_RANDOMFRICTION);
      apbo.push_back(pbo);
    }
    for (size_t i = 0; i < apbo.size(); i++) {
      if (aaiSupport[i].empty()) tc.AddBoxOnGround(apbo[i], {0.5f, 0.5f, 0.5f}, 0.0f);
      for (INDEX j : aaiSupport[i]) tc.AddBoxOnBox(apbo[i], {0.5f, 0.5f, 0.5f}, apbo[size_t(j)], {0.5f, 0.5f, 0.5f});
    }
    {
      // The driver lives in its own block so that it is gone before the contacts are cleared and
      // the bodies it stepped are deleted.
      CPhysicsStepDriver psd(pwo, STEP);
      for (INDEX s = 0; s < CT_STEPS; s++) {
        tc.Update();
        psd.Step();
      }
    }
    // Has to be read before the bodies are deleted below.
    fTop = apbo.back()->as_qvAbsPlacement.v.y;
    tc.Clear();
    for (CBody *pbo : apbo) memDeleteObject(pbo);
    wldSetCurrentWorld(nullptr);
  }
  state.counters["top"] = fTop;
}

void RunOde(benchmark::State &state, bool bPyramid) {
  const std::vector<BoxPlace> aPlaces = Stack(bPyramid);
  const std::vector<std::vector<INDEX>> aaiSupport = Supports(aPlaces);
  // The same pairs in the same order as the engine's contact helper.
  std::vector<std::pair<INDEX, INDEX>> aPairs;
  for (size_t i = 0; i < aPlaces.size(); i++) {
    // A second index of -1 stands for the ground and later becomes a null ODE body.
    if (aaiSupport[i].empty()) aPairs.push_back({INDEX(i), -1});
    for (INDEX j : aaiSupport[i]) aPairs.push_back({INDEX(i), j});
  }
  dInitODE();
  FLOAT fTop = 0.0f;
  for (auto _ : state) {
    dWorldID w = dWorldCreate();
    dWorldSetGravity(w, 0, GRAVITY, 0);
    dWorldSetQuickStepNumIterations(w, ITERATIONS);
    dWorldSetERP(w, 0.2);
    dWorldSetCFM(w, 1e-5);
    dWorldSetAutoDisableFlag(w, 0);
    dJointGroupID contacts = dJointGroupCreate(0);
    std::vector<dBodyID> ab;
    for (const BoxPlace &bp : aPlaces) {
      dBodyID b = dBodyCreate(w);
      dBodySetPosition(b, bp.x, bp.y, 0);
      dMass m;
      dMassSetBoxTotal(&m, 1.0, 1, 1, 1);
      dBodySetMass(b, &m);
      ab.push_back(b);
    }
    for (INDEX s = 0; s < CT_STEPS; s++) {
      // Contact joints last for one step; without this the joints of earlier steps would pile up
      // and hold the boxes at old positions.
      dJointGroupEmpty(contacts);
      for (size_t iPair = 0; iPair < aPairs.size(); iPair++) {
        const size_t i = size_t(aPairs[iPair].first);
        const dReal *p = dBodyGetPosition(ab[i]);
        const dReal *r = dBodyGetRotation(ab[i]);
        dBodyID bLower = aPairs[iPair].second < 0 ? nullptr : ab[size_t(aPairs[iPair].second)];
        dReal fSurface = 0.0;
        const dReal *pLower = nullptr;
        if (bLower != nullptr) {
          pLower = dBodyGetPosition(bLower);
          // The surface is the top of the lower box taken as level: its centre height plus half
          // its size. For the ground it stays 0.
          fSurface = pLower[1] + 0.5;
        }
        for (INDEX c = 0; c < 8; c++) {
          // The three low bits of c choose the signs of the corner: c = 5 gives (0.5, -0.5, 0.5).
          const dReal lx = (c & 1) ? 0.5 : -0.5, ly = (c & 2) ? 0.5 : -0.5, lz = (c & 4) ? 0.5 : -0.5;
          // ODE stores a rotation as three rows of four values, so the rows start at 0, 4 and 8.
          const dReal x = p[0] + r[0] * lx + r[1] * ly + r[2] * lz;
          const dReal y = p[1] + r[4] * lx + r[5] * ly + r[6] * lz;
          const dReal z = p[2] + r[8] * lx + r[9] * ly + r[10] * lz;
          // Only the height decides, so a corner beyond the lower box's edge counts too. A corner
          // up to 0.01 above the surface still gets a contact, with a negative depth: at the start
          // the second layer has y = 1.001 over 1.0, hence -0.001.
          if (y > fSurface + MARGIN) continue;
          dContact ct = {};
          // With this mode mu is a friction coefficient scaled by the normal force; without it ODE
          // takes mu as a force limit.
          ct.surface.mode = dContactApprox1;
          ct.surface.mu = 0.5;
          ct.geom.pos[0] = x;
          ct.geom.pos[1] = fSurface;
          ct.geom.pos[2] = z;
          ct.geom.normal[1] = 1.0;
          ct.geom.depth = fSurface - y;
          dJointID j = dJointCreateContact(w, contacts, &ct);
          // The normal points up, into the first body, so the upper box must be attached first. A
          // null second body ties the contact to the static environment.
          dJointAttach(j, ab[i], bLower);
        }
      }
      dWorldQuickStep(w, STEP);
    }
    fTop = FLOAT(dBodyGetPosition(ab.back())[1]);
    // Destroying the world does not free joints that belong to a group, so the group is destroyed
    // separately.
    dJointGroupDestroy(contacts);
    dWorldDestroy(w);
  }
  dCloseODE();
  state.counters["top"] = fTop;
}

void BM_EngineColumn(benchmark::State &state) { RunEngine(state, false); }
void BM_OdeColumn(benchmark::State &state) { RunOde(state, false); }
void BM_EnginePyramid(benchmark::State &state) { RunEngine(state, true); }
void BM_OdePyramid(benchmark::State &state) { RunOde(state, true); }
}  // namespace

BENCHMARK(BM_EngineColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OdeColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnginePyramid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OdePyramid)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  return bench::RunWithRatios(argc, argv, {{"BM_EngineColumn", "BM_OdeColumn"}, {"BM_EnginePyramid", "BM_OdePyramid"}});
}
