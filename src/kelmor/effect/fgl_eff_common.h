#pragma once

#include <vector>

#include "kelmor/effect/effect_object.h"
#include "kelmor/effect/fgl_eff_model.h"

// What the break effects share: stepping and drawing their particle lists,
// drawing an animated model on a particle, and the per-kind end rules.

// The camera matrix of the current view.
void FglEffCurrentCamera(float (&hcamera)[16]);

// Updates every particle of the list in use; whether any is alive after.
bool FglEffUpdateList(std::vector<clEffectObject>& hlist);
// Whether any particle of the list is in use.
bool FglEffCheckList(const std::vector<clEffectObject>& hlist);
// Draws the list's particles in use as billboards of one primitive, then
// leaves the GL colour opaque white.
void FglEffDrawList(const float (&hcamera)[16], std::vector<clEffectObject>& hlist,
                    nsFglEffName::emPrimitiveName hname);
// Draws an animated model facing the camera at a particle's place and scale
// (its rotation is not used), at the particle's frame of both motions.
void FglEffDrawAnim(const float (&hcamera)[16], const clEffectObject& hobj, nsFglEffName::emObjectName hname);

// Update procedures' pieces: the blow's horizontal speed dies away; the
// particle ends once it has lived the given number of updates.
void FglEffSlowDown(clEffectObject& hobj);
void FglEffEndAt(clEffectObject& hobj, int hframe);
