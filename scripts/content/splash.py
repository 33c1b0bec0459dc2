from lib import *
import persistent


def screen():
    canvas = obj("Canvas", [full()], [
        image("Background", INK, stretch=(0, 0, 1, 1)),
        text("Title", "THROTTLE", size=(900, 160), pos=(0, 60), font=120, color=ACCENT),
        text("Tagline", "buy it, paint it, drive it", size=(900, 60), pos=(0, -40), font=34, color=MUTED),
        text("Hint", "loading the garage...", anchor=(0.5, 0.1), size=(700, 50), font=26, color=MUTED),
    ])
    return {
        "screen": "Splash",
        "objects": [
            obj("Splash", [comp("SplashPanel", NextScene="MainMenu")]),
            obj("MainCamera", [comp("Camera", fieldOfView=60, depth=0, clearColor=INK)], pos=(0, 2, -8)),
            canvas,
            persistent.ad_manager(),
            persistent.consent(),
            persistent.cross_promotion(),
            persistent.sound_manager(),
        ],
    }
