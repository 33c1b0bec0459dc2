// The platform services the game's rules reach, set up by the host.
//
// A host (the window, the headless runner, a test fixture) fills one
// Services value before the first screen and keeps every pointer valid for
// as long as the app runs. The rules reach it through services(); they hold
// no service pointer of their own across frames.
#pragma once

class AdNetwork;
class AnalyticsSink;
class AppShell;
class AudioOut;
class DebugLog;
class GameClock;
class GraphicsQuality;
class LocalClock;
class Materials;
class PhysicsHost;
class PhysicsObjects;
class PrefsStore;
class Scene;
class SceneLoader;
class Scheduler;
class TouchInput;
class VehicleSettings;
class VideoAdNetwork;
class WebFetch;

struct Services {
    PrefsStore* prefs = nullptr;
    GameClock* clock = nullptr;
    Scheduler* scheduler = nullptr;
    SceneLoader* loader = nullptr;
    Scene* scene = nullptr;
    AudioOut* audio = nullptr;
    GraphicsQuality* quality = nullptr;
    AppShell* app = nullptr;
    TouchInput* input = nullptr;
    VehicleSettings* vehicles = nullptr;
    Materials* materials = nullptr;
    AdNetwork* ads = nullptr;
    VideoAdNetwork* videoAds = nullptr;
    AnalyticsSink* analytics = nullptr;
    WebFetch* web = nullptr;
    DebugLog* log = nullptr;
    LocalClock* localClock = nullptr;
    // The physics world the runtime steps; null runs without physics.
    PhysicsHost* physics = nullptr;
    // The runtime's objects as physics sees them (the move list); set by the runtime.
    PhysicsObjects* physicsObjects = nullptr;
};

// The services of the running app.
Services& services();
// Installs a new set (hosts and test fixtures); returns the previous one.
Services installServices(const Services& s);
