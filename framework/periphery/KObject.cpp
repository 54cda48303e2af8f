// The entity base: transform shortcuts, movement, calls by name, delayed calls and the event
// registrations it removes by itself.
#include "framework/periphery/KObject.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/async/Routine.h"
#include "engine/async/Wait.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "framework/utilities/KUtil.h"

namespace K7v {

using engine::Quaternion;
using engine::Vector3;

namespace {

constexpr float RadToDegree = 57.29578f;

// Degrees from 0 to 180. A zero-length vector has no direction and gives 0, which
// IsArriveDestination reads as not yet passed.
float AngleBetween(Vector3 from, Vector3 to) {
    const float denominator = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
    if (denominator < 1e-15f) return 0.0f;
    // Rounding can push the quotient just past 1 or -1, where acos would give NaN.
    const float cosine = std::clamp(Vector3::Dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(cosine) * RadToDegree;
}

// The rotation whose forward is `forward` and whose up leans towards the world's up.
Quaternion LookRotationOf(Vector3 forward) {
    const Vector3 z = forward.Normalized();
    // A zero direction gives identity, so a caller that wants to keep its rotation has to test for
    // that first.
    if (z.SqrMagnitude() == 0.0f) return Quaternion::Identity();
    Vector3 x = Vector3::Cross(Vector3::Up(), z).Normalized();
    // Looking straight up or down, the cross product with the up axis vanishes. The world's
    // forward, negated when looking up, stands in, so x comes out as the world's right both ways.
    if (x.SqrMagnitude() == 0.0f) x = Vector3::Cross(Vector3::Forward() * (z.y > 0 ? -1.0f : 1.0f), z).Normalized();
    const Vector3 y = Vector3::Cross(z, x);
    // The quaternion of the matrix whose columns are x, y and z.
    const float m00 = x.x, m01 = y.x, m02 = z.x;
    const float m10 = x.y, m11 = y.y, m12 = z.y;
    const float m20 = x.z, m21 = y.z, m22 = z.z;
    Quaternion q;
    // Every branch divides by s, so the case is chosen by the trace or the largest diagonal entry
    // to keep s well above zero. Facing (0, 0, -1) the diagonal is -1, 1, -1 and the trace -1: the
    // m11 branch runs with s = 4 and gives (0, 1, 0, 0), a half turn about the vertical.
    const float trace = m00 + m11 + m22;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

// Spherical interpolation of directions, with the lengths interpolated linearly.
Vector3 SlerpVector(Vector3 a, Vector3 b, float t) {
    t = engine::Mathf::Clamp01(t);
    const float ma = a.Magnitude();
    const float mb = b.Magnitude();
    if (ma < 1e-6f || mb < 1e-6f) return Vector3::Lerp(a, b, t);
    const Vector3 au = a / ma;
    const Vector3 bu = b / mb;
    const float dot = std::clamp(Vector3::Dot(au, bu), -1.0f, 1.0f);
    const float theta = std::acos(dot) * t;
    // au and ortho span the plane of the turn, and theta is the angle covered in it. From (0, 0,
    // 2) to (4, 0, 0) at t 0.5, theta is 45 degrees and the length 3, giving about (2.12, 0,
    // 2.12).
    Vector3 ortho = (bu - au * dot).Normalized();
    // Nothing perpendicular is left when the directions are parallel. The same way needs no turn;
    // opposite ways could turn about many axes, so one perpendicular is picked, using right
    // instead of up when au is nearly vertical.
    if (ortho.SqrMagnitude() == 0.0f) {
        if (dot > 0.0f) return Vector3::Lerp(a, b, t);
        ortho = Vector3::Cross(au, std::fabs(au.y) < 0.99f ? Vector3::Up() : Vector3::Right()).Normalized();
    }
    const Vector3 dir = au * std::cos(theta) + ortho * std::sin(theta);
    return dir * engine::Mathf::LerpUnclamped(ma, mb, t);
}

// Brings a finite angle into the range from 0 up to, but not including, 360. fmod keeps the sign,
// so -90 stays -90 and then becomes 270.
float Normalise360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f) d += 360.0f;
    // A tiny negative remainder plus 360 can round to exactly 360, which has to read as 0.
    return d >= 360.0f ? 0.0f : d;
}

std::string ShortClassName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    if (const size_t colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
    return name;
}

// Both parameters are taken by value so that the coroutine's frame owns them; a reference could
// dangle by the time the wait ends.
engine::Routine DelayRoutine(float delay, std::function<void()> callback) {
    co_await engine::WaitSeconds{delay};
    if (callback) callback();
}

}  // namespace

KObject::KObject() : _guid(KUtil::CreateUniqueId()) {}

const std::string& KObject::LogTag() {
    // typeid of the dereferenced object gives its run-time class, so a derived class is tagged
    // with its own name.
    if (!_log_tag) _log_tag = ShortClassName(typeid(*this));
    return *_log_tag;
}

const std::string& KObject::Name() const {
    return Owner().Name();
}
void KObject::SetName(std::string name) {
    Owner().SetName(std::move(name));
}
int32_t KObject::Layer() const {
    return Owner().Layer();
}
void KObject::SetLayer(int32_t layer) {
    Owner().SetLayer(layer);
}

engine::Transform* KObject::ParentTransform() const {
    return GetTransform().Parent();
}
Vector3 KObject::LocalPosition() const {
    return GetTransform().LocalPosition();
}
void KObject::SetLocalPosition(Vector3 position) {
    GetTransform().SetLocalPosition(position);
}
Vector3 KObject::Position() const {
    return GetTransform().Position();
}
void KObject::SetPosition(Vector3 position) {
    GetTransform().SetPosition(position);
}
float KObject::LocalRotationY() const {
    return Normalise360(GetTransform().LocalEulerAngles().y);
}
void KObject::SetLocalRotationY(float degrees) {
    GetTransform().SetLocalRotation(Quaternion::Euler(0.0f, degrees, 0.0f));
}
Quaternion KObject::LocalRotation() const {
    return GetTransform().LocalRotation();
}
void KObject::SetLocalRotation(Quaternion rotation) {
    GetTransform().SetLocalRotation(rotation);
}
float KObject::RotationY() const {
    return Normalise360(GetTransform().EulerAngles().y);
}
void KObject::SetRotationY(float degrees) {
    GetTransform().SetRotation(Quaternion::Euler(0.0f, degrees, 0.0f));
}
Quaternion KObject::Rotation() const {
    return GetTransform().Rotation();
}
void KObject::SetRotation(Quaternion rotation) {
    GetTransform().SetRotation(rotation);
}
Vector3 KObject::ForwardDirection() const {
    return GetTransform().Forward();
}
void KObject::SetForwardDirection(Vector3 direction) {
    GetTransform().SetRotation(LookRotationOf(direction));
}

Vector3 KObject::LocalForwardDirection() const {
    // A direction through the inverse matrix: the difference of two transformed points.
    const engine::Transform& t = GetTransform();
    const Vector3 origin = t.Position();
    // Subtracting the transformed origin cancels the translation. The result is not normalised.
    return t.InverseTransformPoint(origin + t.Forward()) - t.InverseTransformPoint(origin);
}

void KObject::SetLocalForwardDirection(Vector3 direction) {
    GetTransform().SetLocalRotation(LookRotationOf(direction));
}

Vector3 KObject::RightDirection() const {
    return GetTransform().Right();
}
Vector3 KObject::UpDirection() const {
    return GetTransform().Up();
}

bool KObject::IsArriveDestination(Vector3 cur_pos, Vector3 dest_pos, Vector3 nextPos, float checkDist) {
    if (Vector3::Distance(cur_pos, dest_pos) < checkDist) return true;
    // Short of the destination both vectors point the same way; a step past it turns the second
    // one round. Going from 0 to 5 along one axis with a step to 6, they are 5 and -1, so the
    // angle is 180 and the answer true.
    return AngleBetween(dest_pos - cur_pos, dest_pos - nextPos) > 90.0f;
}

bool KObject::IsArriveDestinationXZ(Vector3 cur_pos, Vector3 dest_pos, Vector3 nextPos, float checkDist) {
    auto flat = [](Vector3 v) { return Vector3{v.x, 0.0f, v.z}; };
    return IsArriveDestination(flat(cur_pos), flat(dest_pos), flat(nextPos), checkDist);
}

// movement is a distance for this one call, not a speed, so the frame time has to be in it
// already. From 0 to 1 in steps of 0.4 the object stands at 0.4, then 0.8; the third step would
// reach 1.2, so it lands on 1.
bool KObject::MoveTowards(Vector3 target, float movement, bool lookAt, float checkDist) {
    const Vector3 current = LocalPosition();
    const Vector3 dir = (target - current).Normalized();
    const Vector3 next = current + dir * movement;
    if (IsArriveDestination(current, target, next, checkDist)) {
        SetLocalPosition(target);
        return true;
    }
    // With a zero direction LookRotationOf would reset the rotation to identity.
    if (lookAt && dir.SqrMagnitude() > 0.0f) SetLocalRotation(LookRotationOf(dir));
    SetLocalPosition(next);
    return false;
}

// Height is left out of the arrival test only: the step follows the full direction, and arrival
// takes on the target's height as well.
bool KObject::MoveTowardsXZ(Vector3 target, float movement, bool lookAt, float checkDist) {
    const Vector3 current = LocalPosition();
    const Vector3 dir = (target - current).Normalized();
    const Vector3 next = current + dir * movement;
    if (IsArriveDestinationXZ(current, target, next, checkDist)) {
        SetLocalPosition(target);
        return true;
    }
    if (lookAt && dir.SqrMagnitude() > 0.0f) SetLocalRotation(LookRotationOf(dir));
    SetLocalPosition(next);
    return false;
}

void KObject::RotateTowards(Vector3 target, float t) {
    Vector3 d = target - Position();
    d.y = 0.0f;
    if (d.Magnitude() < 0.1f) return;
    // t is the share of the turn still left, not of the whole: at 0.5 a turn of 90 degrees shrinks
    // to 45, then to 22.5.
    SetLocalRotation(Quaternion::Slerp(LocalRotation(), LookRotationOf(d), t));
}

void KObject::LookAt(const KObject* target, bool interpolate, float rotationSpeed) {
    if (!target) return;
    LookAt(target->Position(), interpolate, rotationSpeed);
}

void KObject::LookAt(Vector3 pos, bool interpolate, float rotationSpeed) {
    Vector3 dir = (pos - Position()).Normalized();
    if (dir.Magnitude() <= 0.1f) return;
    // Each call covers a share of the angle still left: at speed 3 and a frame of 0.02 seconds, 6
    // percent. SlerpVector clamps the share to 1, so a long frame ends on the target instead of
    // overshooting.
    if (interpolate)
        dir = SlerpVector(GetTransform().Forward(), dir, engine::Engine::Current().DeltaTime() * rotationSpeed);
    SetRotation(LookRotationOf(dir));
}

void KObject::LookRotation(Quaternion rotation, bool /*interpolate*/) {
    SetRotation(rotation);
}

void KObject::SetParent(engine::Transform* parent) {
    GetTransform().SetParent(parent);
}
void KObject::SetParent(engine::Component* parent) {
    GetTransform().SetParent(parent ? &parent->GetTransform() : nullptr);
}
void KObject::SetParent(engine::SceneObject* parent) {
    GetTransform().SetParent(parent ? &parent->GetTransform() : nullptr);
}

void KObject::ResetTransform(bool scale) {
    engine::Transform& t = GetTransform();
    t.SetLocalPosition(Vector3::Zero());
    t.SetLocalRotation(Quaternion::Identity());
    if (scale) t.SetLocalScale(Vector3::One());
}

float KObject::GetAngleFromForward(Vector3 worldDirection) const {
    // Into the object's own axes, where x is right and z ahead. For an unturned object (1, 0, 0)
    // gives atan2(1, 0), which is 90 degrees; the direction's height plays no part.
    const Vector3 local = Quaternion::Inverse(Rotation()) * worldDirection;
    return std::atan2(local.x, local.z) * RadToDegree;
}

KMethodTable& KObject::MethodTable() {
    // With no base, FindUncached ends its climb here. A function-local static is built on first
    // use, so a derived table can take its address whenever it is built itself.
    static KMethodTable table(nullptr, nullptr);
    return table;
}

std::any KObject::InvokeMethod(std::string_view methodName, const std::vector<std::any>& argus) {
    const KMethodInfo* method = FindMethod(methodName);
    if (!method) return {};
    return method->Invoke(*this, argus);
}

std::any KObject::InvokeMethod(int64_t /*component_guid*/, std::string_view methodName,
                               const std::vector<std::any>& argus) {
    return InvokeMethod(methodName, argus);
}

void KObject::DelayRun(float delay, std::function<void()> callback) {
    engine::StartRoutine(*this, DelayRoutine(delay, std::move(callback)));
}

void KObject::RememberAutoRemove(bool global, eEntityEventAutoRemove when, std::string_view eventName) {
    // None leaves no record, so whoever registers that way has to see to the removal.
    if (when == eEntityEventAutoRemove::None) return;
    if (!_autoRemoveEventNames) _autoRemoveEventNames.emplace();
    _autoRemoveEventNames->push_back({global, when, std::string(eventName)});
}

void KObject::UnregisterAutoEvents(eEntityEventAutoRemove removeEvent) {
    if (!_autoRemoveEventNames) return;
    auto& records = *_autoRemoveEventNames;
    for (const AutoRemoveRecord& record : records) {
        if (record.When != removeEvent) continue;
        if (record.Global) {
            KEventHandler::UnregisterEvent(record.EventName);
        } else {
            KEventHandler::UnregisterEvent(GetSceneObject(), record.EventName);
        }
    }
    // Only the records of this step go; those for destruction outlast a disable. An object enabled
    // again has to register its disable-step events anew.
    std::erase_if(records, [removeEvent](const AutoRemoveRecord& r) { return r.When == removeEvent; });
}

void KObject::Destroy() {
    engine::Destroy(GetSceneObject());
}

// An override has to call this one, or events registered with the default autoRemove outlive the
// disable.
void KObject::OnDisable() {
    UnregisterAutoEvents(eEntityEventAutoRemove::Disable);
}

void KObject::OnDestroy() {
    // A repeated call stops here, so the clean-up runs once.
    if (_destroyed) return;
    UnregisterAutoEvents(eEntityEventAutoRemove::Destroy);
    _autoRemoveEventNames.reset();
    _destroyed = true;
}

}  // namespace K7v
