#pragma once

#include "battle/HitInfo.h"
#include "platform/Component.h"

namespace platform {
class CameraNoise;
class VirtualCamera;
}  // namespace platform

// Shakes the follow camera it sits on: a strong, short shake at every hit heard on hitInfoEvent,
// a light one when asked. A new shake replaces a running one, strength and time left alike.
class CameraShakeEffect : public platform::Component {
public:
    static constexpr float kSmallIntensity = 0.6f;
    static constexpr float kSmallDuration = 0.05f;

    float intensity = 1.0f;
    float duration = 0.2f;
    HitChannel* hitInfoEvent = nullptr;

    void Start() override;
    void OnDestroy() override;
    void Update() override;

    void StartShaking();
    void ShakeSmall();
    void StopShaking();

    float shakeTimer() const { return _shakeTimer; }
    platform::CameraNoise* noise() const { return _perlin; }

private:
    platform::VirtualCamera* _camera = nullptr;
    platform::CameraNoise* _perlin = nullptr;
    float _shakeTimer = 0.0f;
    platform::Subscription subscription_;
};
