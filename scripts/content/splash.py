from lib import *
import persistent

# The splash holds for six seconds (SplashPanel) before the menu: the bar fills with it.
SPLASH_SECONDS = 6.0


def screen():
    canvas = obj("Canvas", [full()], [
        image("Background", INK, stretch=(0, 0, 1, 1)),
        # The game's mark (scripts/make_icons.py) over the name.
        obj("Mark", [rect(size=(220, 220), pos=(0, 150)), comp("Image", sprite="ui/mark", raycastTarget=False)]),
        text("Title", "THROTTLE", size=(900, 130), pos=(0, -10), font=110, color=ACCENT, outline="#000000C0"),
        text("Tagline", "buy it, paint it, drive it", size=(900, 50), pos=(0, -90), font=32, color=MUTED),
        image("BarBack", PANEL_LIGHT, anchor=(0.5, 0.14), size=(520, 18), raycast=False),
        obj("Bar", [rect((0.5, 0.14), (520, 18)), comp("Image", color=ACCENT, fillAmount=0.0, raycastTarget=False),
                    comp("FillOverTime", bar="Canvas/Bar:Image", seconds=SPLASH_SECONDS)]),
        text("Hint", "loading the garage...", anchor=(0.5, 0.14), size=(700, 40), pos=(0, -40), font=22,
             color=MUTED),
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
