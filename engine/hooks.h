#pragma once
// The Engine module's upward hooks: every place where the engine (platform/
// and engine/**) calls into a module above it (GUI, Installer). Inside the
// engine, code calls code directly: a subsystem a later piece builds gets its
// header and a neutral body in the folder that will own it, never a hook.
//
// One line per hook, naming who fills it (from the start function of the
// service or module that owns its target) and the neutral result; an empty
// hook is a code guard at the call and gives that result.
//
class IModelEditDataHandler;

// Editors' handler of skeleton edit data (engine/model/skeleton.h); filled by
// no module of this system; empty: no skeleton is being edited.
extern IModelEditDataHandler *mdl_pehSkeletonEditData;
// Editors' handler of destruction-holder edit data (engine/model/destruction.h);
// filled by no module of this system; empty: no holder is being edited.
extern IModelEditDataHandler *mdl_pehDestructionEditData;
// Editors' handlers of anim-set and anim-host edit data (engine/model/anim_set.h,
// engine/model/anim_host.h); filled by no module of this system; empty: the
// edit data is deleted with its owner.
extern IModelEditDataHandler *mdl_pehAnimSetEditData;
extern IModelEditDataHandler *mdl_pehAnimHostEditData;
// Editors' handler of mesh edit data (engine/model/mesh.h); filled by no
// module of this system; empty: no mesh is being edited, none draws or
// answers rays as edited, and its source text is "".
extern IModelEditDataHandler *mdl_pehMeshEditData;
// Editors' handler of model-configuration edit data
// (engine/model/model_configuration.h); filled by no module of this system;
// empty: no configuration is being edited, its edit data is deleted with it.
extern IModelEditDataHandler *mdl_pehModelConfigEditData;
// Editors' handler of mechanism-template-holder edit state
// (engine/physics/mechanism_template.h); filled by no module of this system;
// empty: nothing to release, the state is let go.
extern IModelEditDataHandler *phy_pehMechanismEditData;
//
// Deliberate exception, a function pointer inside the engine that is no hook:
// - ren_pfCollectObjectLights (engine/render/object_lighting.h) is set by
//   whoever draws an object, to gather that object's lights before the
//   dominant light and harmonics are computed; empty, the default light
//   alone lights the object.
