#pragma once
// The standard gathering of an object's dynamic lights: the lights of the
// current world's light grid near the object being lit add themselves. Not
// installed by default; a build that wants dynamic lights sets it as the
// light-collection callback (ren_pfCollectObjectLights).

// Empties the light state, asks the current world's light grid for the lights
// whose cells meet the lighting object's world box and lets each add itself.
// Without a current world the object keeps no light at all.
void renCollectWorldLights(void);
