#pragma once
// Material attributes of surfaces.

// Creates the default material attributes (buoyancy density 1000, friction
// 0.707, rolling friction 0.1, bounce 0.5477). Engine start-up calls it once.
void mtrInitDefaultMaterialAttributes(void);
