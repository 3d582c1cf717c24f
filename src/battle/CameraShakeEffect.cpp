/*
 * Turns a request to shake into an amplitude on the camera's noise and a countdown that Update
 * runs down by frame time. Both strengths of shake write the same two values, so the latest
 * request decides them. When the countdown ends, the amplitude goes back to zero.
 */
#include "battle/CameraShakeEffect.h"

#include "platform/CameraNoise.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Time.h"
#include "platform/VirtualCamera.h"

void CameraShakeEffect::Start() {
    _camera = gameObject().GetComponent<platform::VirtualCamera>();
    _perlin = gameObject().GetComponent<platform::CameraNoise>();
    if (_perlin != nullptr) _perlin->amplitudeGain = 0.0f;
    if (hitInfoEvent != nullptr)
        subscription_ = hitInfoEvent->Subscribe([this](const HitInfo&) { StartShaking(); });
}

void CameraShakeEffect::OnDestroy() {
    subscription_.Reset();
}

void CameraShakeEffect::StartShaking() {
    if (_perlin != nullptr) _perlin->amplitudeGain = intensity;
    _shakeTimer = duration;
}

void CameraShakeEffect::ShakeSmall() {
    if (_perlin != nullptr) _perlin->amplitudeGain = kSmallIntensity;
    _shakeTimer = kSmallDuration;
}

void CameraShakeEffect::StopShaking() {
    if (_perlin != nullptr) _perlin->amplitudeGain = 0.0f;
}

void CameraShakeEffect::Update() {
    // A negative timer means at rest. The initial 0 passes this check once, ends below as a
    // finished shake and becomes -1, after which the amplitude is left alone.
    if (_shakeTimer < 0.0f) return;
    _shakeTimer -= static_cast<float>(engine().time().deltaTime);
    // Frame steps do not sum exactly: three frames of 1/60 s end a shake of 0.05 s.
    if (_shakeTimer <= static_cast<float>(platform::kTimeEpsilon)) {
        _shakeTimer = -1.0f;
        StopShaking();
    }
}
