#pragma once

class clPlayerCar;

// The drift mode of a player truck: entry, strength, end and the yaw offset.
// The player car step calls these at their places in its order.
namespace nsPlayerCarDrift {

const int DRIFT_VOICE_ID = 129;

void startDrift(clPlayerCar& car, float hspeed_kmh);
void endDrift(clPlayerCar& car);

// Strength ramp, two-wheel start, entry window, speed floor and the running
// drift's end tests, with the step's km/h speed, accelerator, brake and
// shaped steering.
void execDriftMode(clPlayerCar& car, float hspeed_kmh, float haccel, float hbrake, float hsteer);
// The drift's pull of a new speed toward its start speed.
float limitSpeed(const clPlayerCar& car, float hspeed);
// Moves the heading by the turn htau with the yaw offset.
void turn(clPlayerCar& car, float htau);
// Slip-angle correction of the heading and the offset's return.
void correctAngle(clPlayerCar& car, float hsteer);
// Turns m_draw_posture by the body's drift motion angle.
void motionAngle(clPlayerCar& car);

}  // namespace nsPlayerCarDrift
