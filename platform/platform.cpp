#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/component.h"
#include "platform/debug_log.h"
#include "platform/game_clock.h"
#include "platform/local_clock.h"
#include "platform/post_effect.h"
#include "platform/process_state.h"
#include "platform/scene_event.h"
#include "platform/scene_object.h"
#include "platform/scheduler.h"
#include "platform/services.h"
#include "platform/ui_widgets.h"

// ---------------------------------------------------------------- services

namespace {
// A local static is built on first use, so it is ready even for callers that run during static
// initialisation.
Services& current() {
    static Services s;
    return s;
}
std::vector<std::function<void()>>& resets() {
    static std::vector<std::function<void()>> r;
    return r;
}
}  // namespace

Services& services() { return current(); }

Services installServices(const Services& s) {
    // The former set is copied out before it is overwritten, so the caller can install it again
    // later.
    Services old = current();
    current() = s;
    return old;
}

void ProcessState::onReset(std::function<void()> reset) { resets().push_back(std::move(reset)); }

void ProcessState::resetAll() {
    // Resets run in the order they were added and stay in the list for the next call. A reset must
    // not call onReset, since growing the vector would invalidate this loop.
    for (auto& r : resets()) r();
}

// ---------------------------------------------------------------- reflection

const std::string* EnumInfo::nameOf(int value) const {
    // When two members share a value, the first one listed gives the name. The pointer is into
    // this EnumInfo and lasts as long as its member list is unchanged.
    for (auto& [n, v] : members)
        if (v == value) return &n;
    return nullptr;
}

std::optional<int> EnumInfo::valueOf(std::string_view member) const {
    for (auto& [n, v] : members)
        if (n == member) return v;
    // An empty optional, not 0, marks an unknown name, because 0 can be a real member's value.
    return std::nullopt;
}

// Looks at this record alone; ClassInfo::findField adds the walk through the base classes.
const FieldInfo* RecordInfo::ownField(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

CallArg CallArg::ofObject(SceneObject* v) {
    CallArg a;
    a.kind = ArgKind::Object;
    a.object = v;
    return a;
}

// The phrases are worded to follow "taking" in the message that SceneEvent::invoke logs.
const char* argKindName(ArgKind k) {
    switch (k) {
        case ArgKind::None:
            return "no argument";
        case ArgKind::Int:
            return "an integer";
        case ArgKind::Float:
            return "a number";
        case ArgKind::Bool:
            return "true or false";
        case ArgKind::Text:
            return "a text";
        case ArgKind::Object:
            return "an object";
    }
    return "?";
}

// The base is looked up by type on each call instead of being stored as a pointer, so a derived
// class may register before its base. An unregistered base gives null, which ends the walks below.
const ClassInfo* ClassInfo::base() const { return baseType ? ClassRegistry::instance().byType(*baseType) : nullptr; }

// Searches from the most derived class towards the base, so a redeclared name hides the base's
// field. On failure declaredIn is left as it was.
const FieldInfo* ClassInfo::findField(std::string_view n, const ClassInfo** declaredIn) const {
    for (const ClassInfo* c = this; c; c = c->base())
        if (const FieldInfo* f = c->ownField(n)) {
            if (declaredIn) *declaredIn = c;
            return f;
        }
    return nullptr;
}

// Matches by name alone and the nearest class wins; callMethod compares the argument kind
// afterwards. Of two overloads declared under one name, just the first found can be reached.
const MethodInfo* ClassInfo::findMethod(std::string_view n) const {
    for (const ClassInfo* c = this; c; c = c->base())
        for (auto& m : c->methods)
            if (m.name == n) return &m;
    return nullptr;
}

std::vector<std::pair<const ClassInfo*, const FieldInfo*>> ClassInfo::allFields() const {
    std::vector<const ClassInfo*> chain;
    for (const ClassInfo* c = this; c; c = c->base()) chain.push_back(c);
    std::vector<std::pair<const ClassInfo*, const FieldInfo*>> out;
    // The chain was gathered from derived to base, so walking it backwards lists base fields
    // first. A name declared at two levels appears twice, each time paired with its own class.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (auto& f : (*it)->fields) out.emplace_back(*it, &f);
    return out;
}

ClassRegistry& ClassRegistry::instance() {
    static ClassRegistry r;
    return r;
}

void ClassRegistry::add(std::unique_ptr<ClassInfo> info) {
    // Lookup by name returns the first match, so a second class of the same name could never be
    // found. The program stops at registration instead.
    if (byName(info->name)) {
        std::fprintf(stderr, "component type %s is declared twice\n", info->name.c_str());
        std::abort();
    }
    // The registry owns each ClassInfo through its own pointer, so addresses handed out earlier
    // stay valid while the vector grows.
    classes_.push_back(std::move(info));
}

const ClassInfo* ClassRegistry::byName(std::string_view name) const {
    for (auto& c : classes_)
        if (c->name == name) return c.get();
    return nullptr;
}

const ClassInfo* ClassRegistry::byType(std::type_index type) const {
    for (auto& c : classes_)
        if (c->type == type) return c.get();
    return nullptr;
}

// typeid on the reference gives the object's actual class. If that exact class isn't registered
// the result is null, even when one of its bases is.
const ClassInfo* ClassRegistry::of(const Component& c) const { return byType(typeid(c)); }

std::vector<const ClassInfo*> ClassRegistry::all() const {
    std::vector<const ClassInfo*> out;
    for (auto& c : classes_) out.push_back(c.get());
    return out;
}

BoundField bindField(Component& c, std::string_view name) {
    const ClassInfo* cls = ClassRegistry::instance().of(c);
    if (!cls) return {};
    const ClassInfo* declaredIn = nullptr;
    const FieldInfo* f = cls->findField(name, &declaredIn);
    if (!f) return {};
    // The field's address has to be worked out from the class that declared it, which may be a
    // base of the component's class, so that class's own cast supplies the owner pointer.
    void* owner = declaredIn->self(c);
    return {f, f->address(owner), owner};
}

bool callMethod(Component& c, std::string_view name, const CallArg& arg) {
    const ClassInfo* cls = ClassRegistry::instance().of(c);
    const MethodInfo* m = cls ? cls->findMethod(name) : nullptr;
    // Kinds must match exactly, with no conversion: an integer sent to Slider's setValue, which
    // takes a float, returns false. Tasks accept any kind because their invoke ignores the
    // argument.
    if (!m || (m->arg != arg.kind && !m->isTask)) return false;
    m->invoke(c, arg);
    return true;
}

// ---------------------------------------------------------------- components

const std::string& Component::objectName() const {
    // The function returns a reference, so the empty name needs storage that outlives the call.
    static const std::string none;
    return rt_.object ? rt_.object->name() : none;
}

void Component::setEnabled(bool on) {
    // A component on an object goes through that object, where the enable hooks can be handled;
    // without one there is just the flag to set.
    if (rt_.object)
        rt_.object->setComponentEnabled(*this, on);
    else
        rt_.enabled = on;
}

Component* Scene::firstComponent(std::type_index, bool (*is)(const Component*)) const {
    std::vector<Component*> all;
    allComponents(all, false);
    // The predicate decides the match, so a search can be for a base or abstract type. Disabled
    // components are passed over.
    for (Component* c : all)
        if (c->enabled() && is(c)) return c;
    return nullptr;
}

bool Component::isActiveAndEnabled() const { return rt_.enabled && rt_.object && rt_.object->activeInHierarchy(); }

void Component::invoke(std::string_view method, float delaySeconds) {
    // The final 0 is the repeat interval, so invokeRepeating with an interval of 0 makes this same
    // request. The scheduler is used without a null check, unlike the log, clock and audio, and
    // must be installed first.
    services().scheduler->invoke(*this, method, delaySeconds, 0);
}
void Component::invokeRepeating(std::string_view method, float delaySeconds, float repeatSeconds) {
    services().scheduler->invoke(*this, method, delaySeconds, repeatSeconds);
}
void Component::cancelInvoke() { services().scheduler->cancel(*this, {}); }
void Component::cancelInvoke(std::string_view method) { services().scheduler->cancel(*this, method); }
bool Component::isInvoking(std::string_view method) const { return services().scheduler->isPending(*this, method); }
void Component::startTask(Task task) { services().scheduler->startTask(*this, std::move(task)); }
void Component::startTask(std::string_view taskMethod) {
    const ClassInfo* cls = ClassRegistry::instance().of(*this);
    const MethodInfo* m = cls ? cls->findMethod(taskMethod) : nullptr;
    // An ordinary method of that name is refused too, as it has no start function to produce a
    // Task.
    if (!m || !m->isTask) {
        if (services().log)
            services().log->error("startTask: " + (cls ? cls->name : std::string("component")) + " has no task named " +
                                  std::string(taskMethod));
        return;
    }
    // Calling start creates the Task; the other overload then hands it to the scheduler with this
    // component as owner.
    startTask(m->start(*this));
}
void Component::stopTasks() { services().scheduler->stopTasks(*this); }

// ---------------------------------------------------------------- events

void SceneEvent::invoke() const { invoke(CallArg::none()); }

void SceneEvent::invoke(const CallArg& dynamicArg) const {
    // Copy first: a called method may rewire this very event.
    std::vector<Call> snapshot = calls_;
    for (const Call& call : snapshot) {
        Component* target = call.target.get();
        // A target destroyed before the event, or by an earlier call in this same loop, reads as
        // null and is skipped without a log line.
        if (!target) continue;
        // A dynamic call receives what the sender passes, such as a slider's new value; the others
        // use the argument stored with the call.
        const CallArg& arg = call.dynamic ? dynamicArg : call.arg;
        // A failed call is logged and the loop goes on, so one bad entry doesn't stop the calls
        // after it.
        if (!callMethod(*target, call.method, arg) && services().log)
            services().log->error("event: " + target->objectName() + " has no method " + call.method + " taking " +
                                  argKindName(arg.kind));
    }
}

// ---------------------------------------------------------------- widgets

const EnumInfo& enumInfo(TextAnchor) {
    // The unnamed parameter serves just to select this overload by type. The table is built once,
    // on the first call.
    static const EnumInfo e = makeEnumInfo<TextAnchor>("TextAnchor", {{"UpperLeft", TextAnchor::UpperLeft},
                                                                      {"UpperCenter", TextAnchor::UpperCenter},
                                                                      {"UpperRight", TextAnchor::UpperRight},
                                                                      {"MiddleLeft", TextAnchor::MiddleLeft},
                                                                      {"MiddleCenter", TextAnchor::MiddleCenter},
                                                                      {"MiddleRight", TextAnchor::MiddleRight},
                                                                      {"LowerLeft", TextAnchor::LowerLeft},
                                                                      {"LowerCenter", TextAnchor::LowerCenter},
                                                                      {"LowerRight", TextAnchor::LowerRight}});
    return e;
}

void RectTransform::declare(ClassDecl<RectTransform>& d) {
    d.field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta);
}

void Text::declare(ClassDecl<Text>& d) {
    d.field("text", &Text::text)
        .field("color", &Text::color)
        .field("fontSize", &Text::fontSize)
        .field("alignment", &Text::alignment)
        .field("outline", &Text::outline);
}

void Image::setFillAmount(float v) { fillAmount = mathf::clamp01(v); }
void Image::clampFill() { fillAmount = mathf::clamp01(fillAmount); }
void Image::declare(ClassDecl<Image>& d) {
    d.field("color", &Image::color)
        .field("sprite", &Image::sprite)
        .field("rotation", &Image::rotation)
        .field("fillAmount", &Image::fillAmount, &Image::clampFill)
        .field("raycastTarget", &Image::raycastTarget);
}

void Button::click() {
    if (!interactable || !isActiveAndEnabled()) return;
    if (pressed) pressed(*this);
    onClick.invoke();
    // Copy: a listener may add or remove listeners.
    auto snapshot = listeners_;
    for (auto& l : snapshot) l();
}
void Button::declare(ClassDecl<Button>& d) {
    d.field("interactable", &Button::interactable).field("onClick", &Button::onClick).method("click", &Button::click);
}

void Slider::setValue(float v) {
    v = mathf::clamp(v, minValue, maxValue);
    // The comparison comes after clamping: with a maximum of 1 and the value at 1, setting 3 sends
    // no event. It also ends the loop when a handler sets the same value again.
    if (v == value) return;
    // Stored before the event so that handlers reading the slider see the new value.
    value = v;
    onValueChanged.invoke(CallArg::ofFloat(v));
}
void Slider::declare(ClassDecl<Slider>& d) {
    // The value field is declared without a change hook; clamping and the event belong to
    // setValue.
    d.field("value", &Slider::value)
        .field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("onValueChanged", &Slider::onValueChanged)
        .method("setValue", &Slider::setValue);
}

void RawImage::declare(ClassDecl<RawImage>& d) {
    d.field("color", &RawImage::color).field("raycastTarget", &RawImage::raycastTarget);
}

void UIParticle::play() {
    ++plays_;
    // Uses scaled game time, with 0 standing in when no clock is installed.
    lastPlay_ = services().clock ? services().clock->time() : 0;
}
void UIParticle::declare(ClassDecl<UIParticle>& d) {
    d.field("particleCount", &UIParticle::particleCount)
        .field("duration", &UIParticle::duration)
        .method("play", &UIParticle::play);
}

const EnumInfo& enumInfo(PostEffectKind) {
    static const EnumInfo e = makeEnumInfo<PostEffectKind>(
        "PostEffectKind", {{"RadialBlur", PostEffectKind::RadialBlur}, {"ColourGrade", PostEffectKind::ColourGrade}});
    return e;
}
void PostProcessEffect::declare(ClassDecl<PostProcessEffect>& d) {
    d.field("kind", &PostProcessEffect::kind).field("strength", &PostProcessEffect::strength);
}

// Each line defines a static whose initialiser registers the class under its C++ name. Repeating a
// name anywhere in the program aborts at startup.
THROTTLE_COMPONENT(RectTransform)
THROTTLE_COMPONENT(Text)
THROTTLE_COMPONENT(Image)
THROTTLE_COMPONENT(Button)
THROTTLE_COMPONENT(Slider)
THROTTLE_COMPONENT(RawImage)
THROTTLE_COMPONENT(UIParticle)
THROTTLE_COMPONENT(PostProcessEffect)

// The abstract kinds (RigidBody, VehicleController, VehicleCamera, Animator)
// are registered by the adapters that implement them, under these same
// names, so screen data and scripts name the concrete component.

#include "platform/audio_out.h"

void AudioSource::playOneShot(const std::string& clipName, float volumeScale) {
    // The two volumes multiply: a scale of 0.5 on a source at 0.8 plays at 0.4.
    if (services().audio) services().audio->playOneShot(clipName, volumeScale * volume);
}
void AudioSource::play() {
    if (!services().audio || clip.empty()) return;
    // A looping source plays as music, and its volume is not passed along; other sources play as
    // one-shots at their own volume.
    if (loop)
        services().audio->playMusic(clip);
    else
        services().audio->playOneShot(clip, volume);
}
void AudioSource::onEnable() {
    // Runs on each enable, not just the first, so hiding and showing the object plays the clip
    // again.
    if (playOnEnable) play();
}
void AudioSource::onDisable() {
    // Checks that the current music is still this clip, so music that another source has started
    // since is left alone.
    if (loop && services().audio && services().audio->currentMusic() == clip) services().audio->playMusic("");
}
void AudioSource::declare(ClassDecl<AudioSource>& d) {
    d.field("clip", &AudioSource::clip)
        .field("loop", &AudioSource::loop)
        .field("playOnEnable", &AudioSource::playOnEnable)
        .field("volume", &AudioSource::volume)
        .method("play", &AudioSource::play);
}
THROTTLE_COMPONENT(AudioSource)

void logInfo(std::string_view line) {
    // The log is fetched on each call, so a newly installed one takes effect from the next line.
    if (DebugLog* log = services().log) log->info(line);
}

void logError(std::string_view line) {
    if (DebugLog* log = services().log) log->error(line);
}
