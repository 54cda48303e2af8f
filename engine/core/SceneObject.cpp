// Scene objects: ownership of children and components, activation, re-parenting.
#include "engine/core/SceneObject.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace engine {

// Keeps the object tree: a parent, or the scene for a root, owns each object through a unique_ptr,
// and the object owns its components, starting with its transform. A change of activity or parent
// first settles the flags of the whole sub-tree and then runs the hooks of what changed. Hooks can
// destroy or deactivate the very objects being walked, so the loops hold Refs and check them again
// after each call. Re-parenting moves ownership from one list to another through Detach and
// PlaceUnder.
SceneObject::SceneObject(std::string name, bool rect) : _name(std::move(name)) {
    // Room for the types the frame asks of every object (canvas, layout, fitter, group, graphic,
    // mask, ...), taken now: an object first looked at in the middle of a round (a pooled glyph,
    // a panel shown at the end) then costs no allocation.
    _lookups.reserve(LookupsReserved);
    _lookupHits.reserve(LookupsReserved / 2);
    std::unique_ptr<Component> transform;
    if (rect) {
        transform = std::make_unique<RectTransform>();
    } else {
        transform = std::make_unique<Transform>();
    }
    // Plain pointers to what _components owns; they survive growth of the vector, which moves the
    // unique_ptr and not the component.
    _transform = static_cast<Transform*>(transform.get());
    if (rect) _rectTransform = static_cast<RectTransform*>(_transform);
    transform->_owner = this;
    _components.push_back(std::move(transform));
}

SceneObject::~SceneObject() {
    // Children and components go with their owner; the engine has already run their hooks.
    _children.clear();
    // All components lose their Refs before the first is freed, so a destructor that looks at a
    // sibling through a Ref reads null.
    for (auto& c : _components) c->InvalidateRefs();
    _components.clear();
    ComponentsChanged();
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->_owner = this;
    _components.push_back(std::move(component));
    ComponentsChanged();
    if (!raw->IsBehaviour()) return;
    Engine& engine = Engine::Current();
    engine.Register(raw);
    // While the engine is building, no hook runs from here; the object is only noted in
    // _builtRoots. Activate holds back in the same way.
    if (engine.Building()) {
        engine._builtRoots.emplace_back(this);
        return;
    }
    if (!_activeInHierarchy) return;
    Ref<Component> alive(raw);
    raw->CallAwake();
    // Awake may have destroyed or disabled the component, enabled it already or deactivated the
    // object. The Ref is tested first because raw may dangle by now.
    if (alive && raw->_enabled && !raw->_enabledCalled && _activeInHierarchy) raw->CallEnable();
}

void SceneObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    // Which objects are active decides what layouts place, so it counts as a placement change.
    Transform::PlacementChanged();
    // A root has no parent to switch it off, so it counts as being under an active one.
    UpdateActiveFlags(_parent ? _parent->_activeInHierarchy : true);
    RunActivationCallbacks();
}

// Pass one: the new active-in-hierarchy flags for the whole sub-tree, marking what changed.
void SceneObject::UpdateActiveFlags(bool parentActive) {
    const bool now = parentActive && _activeSelf;
    if (now != _activeInHierarchy) {
        _activeInHierarchy = now;
        // Only a real change is marked: a child that is inactive itself stays false when its
        // parent is toggled, and gets no hook.
        _activationPending = true;
    }
    for (auto& child : _children) child->UpdateActiveFlags(now);
}

// Pass two: the hooks of what changed, parents before children. Flags are settled first so that
// a hook sees the final state of the whole sub-tree.
void SceneObject::RunActivationCallbacks() {
    Ref<SceneObject> self(this);
    if (_activationPending) {
        // Cleared before the hooks run, so a nested pass started by one of them does not repeat
        // this change.
        _activationPending = false;
        if (_activeInHierarchy) {
            Activate();
        } else {
            Deactivate();
        }
    }
    // Indexed, with the size read again each turn, because a hook may add children and invalidate
    // iterators; self is tested before _children is touched.
    for (size_t i = 0; self && i < _children.size(); ++i) _children[i]->RunActivationCallbacks();
}

void SceneObject::Activate() {
    Engine& engine = Engine::Current();
    if (engine.Building() || _destroying) return;
    Ref<SceneObject> self(this);
    for (size_t i = 0; i < _components.size(); ++i) {
        Component* c = _components[i].get();
        if (!c->IsBehaviour() || c->_destroying) continue;
        Ref<Component> alive(c);
        // Awake runs once per component, while enabling is repeated with each activation.
        if (!c->_awoken) c->CallAwake();
        // After a hook this object may be gone or inactive again, and the remaining components
        // must then not be woken.
        if (!self || !_activeInHierarchy) return;
        if (alive && c->_enabled && !c->_enabledCalled) c->CallEnable();
        if (!self || !_activeInHierarchy) return;
    }
}

void SceneObject::Deactivate() {
    Ref<SceneObject> self(this);
    for (size_t i = 0; self && i < _components.size(); ++i) {
        Component* c = _components[i].get();
        // Only a component whose enable hook has run gets the disable hook, which keeps the two
        // paired.
        if (c->_enabledCalled) c->CallDisable();
    }
}

// Takes one name per turn: "a/b" finds child a, then b among its children. The first child of a
// name wins, with no return to a later namesake if the rest of the path fails.
SceneObject* SceneObject::Find(std::string_view path) const {
    const SceneObject* current = this;
    while (!path.empty() && current) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (const auto& child : current->_children) {
            if (child->_name == part) {
                next = child.get();
                break;
            }
        }
        current = next;
        // For "a/" the rest is empty and the loop ends on a, so a trailing slash makes no
        // difference.
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    // An empty path never leaves this object and gives null, not the object itself.
    return const_cast<SceneObject*>(current == this ? nullptr : current);
}

size_t SceneObject::SiblingIndex() const {
    // Roots are siblings of each other in their scene's list, so an object without a parent needs
    // _scene set here.
    const auto& list = _parent ? _parent->_children : _scene->_roots;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return i;
    return 0;
}

void SceneObject::SetSiblingIndex(size_t index) {
    auto& list = _parent ? _parent->_children : _scene->_roots;
    const size_t from = SiblingIndex();
    // The index is the place after the move: in A, B, C, setting A to 1 gives B, A, C. Larger
    // values mean the last place.
    index = std::min(index, list.size() - 1);
    if (from == index) return;
    auto self = std::move(list[from]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
}

void SceneObject::SetAsLastSibling() {
    // The cast gives the largest size_t, which SetSiblingIndex clamps to the end.
    SetSiblingIndex(static_cast<size_t>(-1));
}
void SceneObject::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

// An object counts as a child of itself, so SetParent also refuses to put one under itself.
bool SceneObject::IsChildOf(const SceneObject* ancestor) const {
    for (const SceneObject* o = this; o; o = o->_parent)
        if (o == ancestor) return true;
    return false;
}

SceneObject* SceneObject::Root() {
    SceneObject* o = this;
    while (o->_parent) o = o->_parent;
    return o;
}

// The caller receives ownership and must place the object again or it is destroyed. _parent and
// _scene keep their old values, and PlaceUnder still reads _scene.
std::unique_ptr<SceneObject> SceneObject::Detach() {
    Transform::PlacementChanged();
    auto& list = _parent ? _parent->_children : _scene->_roots;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == this) {
            auto self = std::move(list[i]);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            return self;
        }
    }
    return nullptr;
}

void SceneObject::SetSceneRecursive(Scene* scene) {
    _scene = scene;
    for (auto& child : _children) child->SetSceneRecursive(scene);
}

void SceneObject::PlaceUnder(SceneObject* parent, std::unique_ptr<SceneObject> self) {
    _parent = parent;
    Transform::PlacementChanged();
    if (parent) {
        SetSceneRecursive(parent->_scene);
        parent->_children.push_back(std::move(self));
    } else {
        // Without a parent the object stays in the scene it was in; one that has none yet goes to
        // the active scene.
        Scene* scene = _scene ? _scene : &Engine::Current().ActiveScene();
        SetSceneRecursive(scene);
        scene->_roots.push_back(std::move(self));
    }
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorld) {
    if (parent == _parent) return;
    if (parent && parent->IsChildOf(this)) {
        Log::Error("Cannot make \"" + _name + "\" a child of its own descendant \"" + parent->_name + "\".");
        return;
    }
    // Read before the move, since world values depend on the chain of parents.
    const Vector3 worldPosition = _transform->Position();
    const Quaternion worldRotation = _transform->Rotation();
    const Vector3 worldScale = _transform->LossyScale();

    auto self = Detach();
    PlaceUnder(parent, std::move(self));

    if (keepWorld) {
        _transform->SetRotation(worldRotation);
        const Vector3 parentScale = parent ? parent->_transform->LossyScale() : Vector3::One();
        // World scale is divided by the parent's on each axis: 2 under a parent of 4 becomes 0.5.
        // A parent scale of 0 leaves the value undivided.
        auto div = [](float a, float b) { return b == 0.0f ? a : a / b; };
        _transform->SetLocalScale(
            {div(worldScale.x, parentScale.x), div(worldScale.y, parentScale.y), div(worldScale.z, parentScale.z)});
        _transform->SetPosition(worldPosition);
    }
    // Moving between two active parents changes no flag and so runs no hook; moving under an
    // inactive one deactivates the sub-tree.
    UpdateActiveFlags(parent ? parent->_activeInHierarchy : true);
    RunActivationCallbacks();
}

// Makes every Ref into the sub-tree read null while the memory still stands. The destructors later
// repeat the call, which then does nothing.
void SceneObject::InvalidateTree() {
    for (auto& child : _children) child->InvalidateTree();
    for (auto& c : _components) c->InvalidateRefs();
    InvalidateRefs();
}

}  // namespace engine
