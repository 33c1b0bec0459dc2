// Every headless app steps a Bullet world, so vehicles drive and triggers fire.
#include "physics/bullet_world.h"
#include "tools/headless_host.h"

namespace tools {
namespace {

class PhysicsExtension final : public HostExtension {
public:
    void provide(Services& adapters) override { adapters.physics = &world_; }

private:
    physics_impl::BulletWorld world_;
};

[[maybe_unused]] const bool registered = registerHostExtension(
    "physics", [](HeadlessHost&) -> std::unique_ptr<HostExtension> { return std::make_unique<PhysicsExtension>(); });

}  // namespace
}  // namespace tools
