"""The shared materials and textures, so every model of the game speaks the same palette."""
import gltf
import textures

M = gltf.Material


class _Lazy:
    """Textures are generated on first use and shared by every file that embeds them."""

    def __init__(self):
        self._cache = {}

    def __call__(self, name, fn, *args):
        key = (name,) + args
        if key not in self._cache:
            self._cache[key] = gltf.Texture(name, fn(*args))
        return self._cache[key]


tex = _Lazy()


def paint(rgb, name="Body"):
    """Car paint: a little gloss, so the renderer's specular shows on it."""
    return M(name, rgb, metallic=0.1, roughness=0.35)


GLASS = M("Glass", (0.10, 0.14, 0.19), metallic=0.0, roughness=0.08)
TYRE = M("Tyre", (0.10, 0.10, 0.11), roughness=0.9)
RIM = M("Rim", (0.78, 0.79, 0.82), metallic=0.8, roughness=0.3)
CHROME = M("Chrome", (0.86, 0.87, 0.9), metallic=1.0, roughness=0.18)
TRIM = M("Trim", (0.16, 0.16, 0.18), roughness=0.7)
ARCH = M("Arch", (0.07, 0.07, 0.08), roughness=0.9)
HEAD = M("Light_Head", (1.0, 0.97, 0.86), emissive=(1.0, 0.94, 0.78), roughness=0.2)
BRAKE = M("Light_Brake", (0.85, 0.06, 0.05), emissive=(0.75, 0.04, 0.03), roughness=0.3)
INDICATOR = M("Light_Indicator", (1.0, 0.55, 0.1), emissive=(0.5, 0.25, 0.0), roughness=0.3)
SIREN_BLUE = M("Light_Blue", (0.1, 0.3, 1.0), emissive=(0.1, 0.3, 1.0), roughness=0.2)
SIREN_RED = M("Light_Red", (1.0, 0.1, 0.1), emissive=(1.0, 0.1, 0.1), roughness=0.2)
WHITE = M("White", (0.94, 0.94, 0.92), roughness=0.5)
BLACK = M("Black", (0.08, 0.08, 0.09), roughness=0.6)
DARK_METAL = M("DarkMetal", (0.25, 0.26, 0.28), metallic=0.6, roughness=0.5)
ENEMY_RED = (0.78, 0.08, 0.07)


def plate():
    return M("Plate", (1, 1, 1), roughness=0.5, texture=tex("plate", textures.plate))

