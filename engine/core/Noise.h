#pragma once
// Smooth 2D gradient noise, as effects use it for tremors and flicker: a
// value of about 0 to 1 that changes gradually with its coordinates, the
// same for the same coordinates on every run. It is 0.5 at every whole
// coordinate pair, and repeats every 256 units along each axis.
namespace eng::mathf {

float perlinNoise(float x, float y);

}  // namespace eng::mathf
