from lib import *
import garage_set

MENU = "Canvas/Menu:MainMenu"
REWARDS = (250, 500, 1000, 1500, 2500, 5000, 7500)


def icon_image(name, sprite, colour, pos, size):
    """A generated picture at the left of a pill (scripts/make_icons.py)."""
    return obj(name, [rect((0, 0.5), (size, size), pos), comp("Image", color=colour, sprite=f"ui/{sprite}",
                                                              raycastTarget=False)])


def wallet():
    # Two pills top-left, clear of the right-hand buttons 720 units across.
    coins = obj("Coins", [rect((0, 1), (210, 60), (125, -46)), comp("Image", color=PANEL),
                          comp("CashUpdate", CashText="Canvas/Wallet/Coins/Value", cash=True)],
                [icon_image("Coin", "coin", ACCENT, (26, 0), 30),
                 text("Icon", "COINS", anchor=(0, 0.5), size=(66, 46), pos=(76, 0), font=17, color=ACCENT),
                 text("Value", "0", anchor=(1, 0.5), size=(120, 46), pos=(-68, 0), font=28, align="MiddleRight")])
    gems = obj("Gems", [rect((0, 1), (210, 60), (345, -46)), comp("Image", color=PANEL),
                        comp("CashUpdate", GemsText="Canvas/Wallet/Gems/Value", cash=False, gems=True)],
               [icon_image("Gem", "gem", GEM, (26, 0), 30),
                text("Icon", "GEMS", anchor=(0, 0.5), size=(66, 46), pos=(76, 0), font=17, color=GEM),
                text("Value", "0", anchor=(1, 0.5), size=(120, 46), pos=(-68, 0), font=28, align="MiddleRight")])
    return obj("Wallet", [full()], [coins, gems])


def settings_dialog():
    p = "Canvas/SettingsDialog"
    controls = []
    for i, label in enumerate(("BUTTONS", "WHEEL", "TILT")):
        controls.append(button(f"Control{i}", label, [call(MENU, "SetControl", i)], pos=(-212 + 212 * i, 60),
                               size=(196, 66), color=PANEL_LIGHT, label_color=WHITE, font=26,
                               children=[image("Glow", ACCENT, size=(196, 8), pos=(0, -42), raycast=False)]))
    # HIGH first: the stored "Graphics" default of 0 lights the first highlight, and a first
    # start applies the high quality, so the row opens agreeing with what is applied.
    graphics = []
    for i, (label, quality_id) in enumerate((("HIGH", 2), ("MEDIUM", 1), ("LOW", 0))):
        graphics.append(button(f"Graphics{i}", label,
                               [call("Canvas/Quality:GraphicSetting", "updateGraphics", quality_id),
                                call(MENU, "SetGraphs", i)],
                               pos=(-212 + 212 * i, -70), size=(196, 66), color=PANEL_LIGHT, label_color=WHITE,
                               font=26,
                               children=[image("Glow", ACCENT, size=(196, 8), pos=(0, -42), raycast=False),
                                         image("Chosen", GOOD, size=(22, 22), pos=(82, 20), raycast=False),
                                         image("NotChosen", MUTED, size=(22, 22), pos=(82, 20), raycast=False)]))
    # Applies the stored quality when the menu starts, so it sits outside the hidden dialog.
    quality = obj("Quality", [rect(size=(10, 10)), comp(
        "GraphicSetting",
        lowGraphic=[f"{p}/Box/Graphics2/Chosen", f"{p}/Box/Graphics2/NotChosen"],
        mediumGraphic=[f"{p}/Box/Graphics1/Chosen", f"{p}/Box/Graphics1/NotChosen"],
        highGraphic=[f"{p}/Box/Graphics0/Chosen", f"{p}/Box/Graphics0/NotChosen"])])
    slider = obj("Volume", [rect(size=(440, 32), pos=(70, 196)), comp("Image", color=PANEL_LIGHT),
                            comp("Slider", value=1.0, onValueChanged=[call(MENU, "changeVolume")])],
                 [text("Label", "MUSIC", anchor=(0, 0.5), size=(140, 40), pos=(-80, 0), font=26)])
    effects = obj("Effects", [rect(size=(440, 32), pos=(70, 154)), comp("Image", color=PANEL_LIGHT),
                              comp("Slider", value=1.0, onValueChanged=[call(MENU, "changeSfxVolume")])],
                  [text("Label", "EFFECTS", anchor=(0, 0.5), size=(140, 40), pos=(-80, 0), font=26)])
    return panel("SettingsDialog", [
        text("Title", "SETTINGS", size=(600, 60), pos=(0, 240), font=40, color=ACCENT),
        slider,
        effects,
        text("ControlsLabel", "STEERING", size=(400, 40), pos=(0, 115), font=24, color=MUTED),
        *controls,
        text("GraphicsLabel", "GRAPHICS", size=(400, 40), pos=(0, -15), font=24, color=MUTED),
        *graphics,
        close_button(p, pos=(0, -220)),
    ], size=(700, 560)), quality


def exit_dialog():
    p = "Canvas/ExitDialog"
    return panel("ExitDialog", [
        text("Question", "LEAVE THE GARAGE?", size=(600, 80), pos=(0, 60), font=40),
        button("Yes", "QUIT", [call(MENU, "Exit")], pos=(-150, -80), color=BAD, label_color=WHITE),
        close_button(p, "STAY", pos=(150, -80)),
    ], size=(640, 320))


GEMS_FOR_COINS = (1000, 5)  # coins a trade costs, gems it pays
GEMS_FOR_VIDEO = 2


def shop():
    p = "Canvas/Shop"
    gem_shop = f"{p}/Box:GemShop"
    coins_price, gems = GEMS_FOR_COINS

    def offer(name, y, title, label, calls, colour, label_colour=WHITE, extra=()):
        return obj(name, [rect(size=(640, 84), pos=(0, y)), comp("Image", color=PANEL_LIGHT)], [
            text("Text", title, anchor=(0, 0.5), size=(380, 50), pos=(205, 8 if extra else 0), font=24,
                 align="MiddleLeft"),
            button("Go", label, calls, anchor=(1, 0.5), pos=(-110, 0), size=(200, 64), color=colour,
                   label_color=label_colour, font=24), *extra])

    short = text("Short", "", anchor=(0, 0.5), size=(380, 26), pos=(205, -24), font=17, color=BAD,
                 align="MiddleLeft", extra=[
        comp("Shortfall", price=coins_price, label=f"{p}/Box/Trade/Short:Text")])
    not_enough = text("NotEnough", "NOT ENOUGH COINS", size=(640, 40), pos=(0, -160), font=24, color=BAD,
                      active=False)
    box = panel("Shop", [
        text("Title", "SHOP", size=(600, 60), pos=(0, 220), font=40, color=ACCENT),
        offer("Coins", 130, "200 COINS FOR A VIDEO", "WATCH", [call(MENU, "WatchVideo")], GOOD),
        offer("Gems", 36, f"{GEMS_FOR_VIDEO} GEMS FOR A VIDEO", "WATCH", [call(gem_shop, "WatchVideo")], GOOD),
        offer("Trade", -58, f"{gems} GEMS FOR {coins_price} COINS", f"{coins_price} COINS",
              [call(gem_shop, "BuyGems")], ACCENT, INK,
              extra=[short]),
        not_enough,
        close_button(p, pos=(0, -225)),
    ], size=(700, 540))
    # The gem counter sits on the dialog's box: gems buy the premium cars.
    box["children"][0]["components"].append(comp("GemShop", coinsPrice=coins_price, gemsForCoins=gems,
                                                  gemsForVideo=GEMS_FOR_VIDEO, notEnoughCoins=f"{p}/Box/NotEnough"))
    return box


# A day of the calendar: its label and reward, the highlight while it is due,
# its claim button, the note once collected and the cover over days to come.
DAY = prefab("prefabs/ui/calendar_day.json", obj("Day", [rect(size=(88, 150)), comp("Image", color=PANEL_LIGHT)], [
    text("Label", "", size=(88, 30), pos=(0, 50), font=18, color=MUTED),
    text("Amount", "", size=(88, 40), pos=(0, 5), font=24, color=ACCENT),
    image("Ready", "#38C17255", size=(88, 150), raycast=False, active=False),
    button("Claim", "CLAIM", [], size=(80, 40), pos=(0, -50), color=GOOD, label_color=WHITE, font=17, active=False),
    obj("Collected", [rect(size=(88, 30), pos=(0, -50))],
        [obj("Text", [full(), comp("Text", text="", fontSize=14, color=GOOD)])]),
    image("Cover", "#000000A0", size=(88, 150), raycast=False, active=False),
]))


def daily_reward():
    p = "Canvas/DailyReward"
    slots, highlights, claimed, covers = [], [], [], []
    for d in range(7):
        x = -288 + 96 * d  # seven across 700 units, the width of a window held upright
        slot = instance(DAY, f"Day{d}", [comp("RectTransform", anchoredPosition=[x, 20])], [
            obj("Label", [comp("Text", text=f"DAY {d + 1}")]),
            obj("Amount", [comp("Text", text=str(REWARDS[d]))]),
            obj("Claim", [comp("Button", onClick=[call("Canvas/Calendar:RewardTimer", "ClaimReward", d)])]),
        ])
        slots.append(slot)
        highlights.append(f"{p}/Box/Day{d}/Ready")
        claimed.append(f"{p}/Box/Day{d}/Collected")
        covers.append(f"{p}/Box/Day{d}/Cover")
    # Over the title, clear of the days: a card left open never covers a claim button, and a tap closes it.
    card = obj("Card", [rect(size=(460, 110), pos=(0, 185)), comp("Image", color=ACCENT), comp("CardPanel"),
                        comp("ObjectActions"), comp("Button", onClick=[call(f"{p}/Box/Card:ObjectActions", "Hide")])], [
        text("Title", "REWARD!", size=(200, 50), pos=(-110, 18), font=34, color=INK),
        text("Amount", "0", size=(200, 70), pos=(110, 8), font=50, color=INK),
        text("Hint", "TAP TO CLOSE", size=(300, 26), pos=(-60, -34), font=15, color=INK),
    ], active=False)
    timer = comp("RewardTimer",
                 ClaimBtns=[f"{p}/Box/Day{d}/Claim" for d in range(7)], aCTIVATEDrEWARDiMG=highlights,
                 Claimed=claimed, BlackBg=covers, ThisPanel=p, timeRemaining=86400.0,
                 timeText=f"{p}/Box/Countdown", CardPanel=f"{p}/Box/Card", Notify="Canvas/Buttons/Daily/Notify",
                 CardText=f"{p}/Box/Card/Amount")
    # The calendar runs while the menu is up, so it can open its panel when a day is due.
    calendar = obj("Calendar", [rect(size=(10, 10)), timer])
    return panel("DailyReward", [
        text("Title", "DAILY REWARDS", size=(600, 60), pos=(0, 200), font=40, color=ACCENT),
        *slots,
        text("Countdown", "00:00:00", size=(300, 50), pos=(0, -110), font=30, color=MUTED),
        close_button(p, pos=(0, -190)),
        card,
    ], size=(700, 500)), calendar


def cross_promotion_tiles():
    tiles = []
    for i in range(2):
        # Down the right-hand side, clear of PLAY, EXIT and the top buttons at every shape of window.
        tiles.append(obj(f"Tile{i}", [rect((1, 0.5), (140, 140), (-95, 80 - 160 * i)),
                                      comp("RawImage"), comp("Button", onClick=[call(f"Canvas/Promo/Tile{i}:LoadCp",
                                                                                     "OpenLink")]),
                                      comp("LoadCp", CpID=i, YourRawImage=f"Canvas/Promo/Tile{i}")],
                         [image("Frame", ACCENT, size=(160, 160), raycast=False, active=False)]))
    return obj("Promo", [full()], tiles)


def menu_buttons():
    return obj("Buttons", [full()], [
        button("Play", "PLAY", [call(MENU, "PlayBtn")], anchor=(0.5, 0.3), size=(360, 110), font=54),
        button("Settings", "SETTINGS", [call(MENU, "DialogueOpen", {"object": "Canvas/SettingsDialog"})],
               anchor=(0, 0), pos=(140, 110), size=(240, 76), color=PANEL_LIGHT, label_color=WHITE),
        button("Shop", "SHOP", [call(MENU, "DialogueOpen", {"object": "Canvas/Shop"})],
               anchor=(0, 0), pos=(140, 200), size=(240, 76), color=PANEL_LIGHT, label_color=WHITE),
        button("FreeCoins", "+200 COINS", [call(MENU, "WatchVideo")], anchor=(1, 1), pos=(-130, -50),
               size=(220, 60), color=GOOD, label_color=WHITE, font=24),
        button("Daily", "DAILY", [call(MENU, "DialogueOpen", {"object": "Canvas/DailyReward"})],
               anchor=(1, 1), pos=(-130, -120), size=(220, 60), color=PANEL_LIGHT, label_color=WHITE, font=24,
               children=[image("Notify", BAD, size=(26, 26), pos=(100, 24), raycast=False, active=False)]),
        button("Exit", "EXIT", [call(MENU, "DialogueOpen", {"object": "Canvas/ExitDialog"})],
               anchor=(1, 0), pos=(-120, 110), size=(200, 76), color=PANEL_LIGHT, label_color=WHITE),
        button("Privacy", "PRIVACY", [call(MENU, "openLink", "https://throttle.example/privacy")],
               anchor=(0.5, 0), pos=(-120, 30), size=(200, 50), color=PANEL, label_color=MUTED, font=20),
        button("MoreGames", "MORE GAMES", [call(MENU, "openLink", "https://throttle.example/games")],
               anchor=(0.5, 0), pos=(120, 30), size=(200, 50), color=PANEL, label_color=MUTED, font=20),
    ])


def slideshow():
    # Tints over the showroom, so the car on the turntable shows through.
    slides = [image(f"Slide{i}", c, stretch=(0, 0, 1, 1), raycast=False, active=(i == 0))
              for i, c in enumerate(("#1B2A4440", "#2A1B4440", "#1B443840"))]
    return obj("Slides", [full(), comp("Swiitch", background=[f"Canvas/Slides/Slide{i}" for i in range(3)],
                                       speed=6.0)], slides)


def screen():
    p = "Canvas"
    menu = obj("Menu", [rect(size=(10, 10)), comp(
        "MainMenu", NextScene="PlayerSelection", SettingDialogue=f"{p}/SettingsDialog", ExitDialogue=f"{p}/ExitDialog",
        Shop=f"{p}/Shop", LoadingScreen=f"{p}/Loading", volumeSlider=f"{p}/SettingsDialog/Box/Volume",
        sfxSlider=f"{p}/SettingsDialog/Box/Effects",
        Glow=[f"{p}/SettingsDialog/Box/Control{i}/Glow" for i in range(3)],
        Graphics_Glow=[f"{p}/SettingsDialog/Box/Graphics{i}/Glow" for i in range(3)])])
    loading = obj("Loading", [full(), comp("Image", color=INK)],
                  [text("Label", "LOADING...", size=(600, 80), font=44, color=ACCENT)], active=False)
    canvas = obj("Canvas", [full()], [
        slideshow(),
        # Between the top rows across, under them upright: above the car on the turntable either way.
        text("Title", "THROTTLE", anchor=(0.5, 0.641), size=(520, 90), pos=(0, 183), font=68, color=ACCENT,
             outline="#000000B0"),
        wallet(), menu_buttons(), cross_promotion_tiles(), menu,
        *settings_dialog(), shop(), exit_dialog(), *daily_reward(), loading,
    ])
    camera = obj("MainCamera", [comp("Camera", fieldOfView=50, depth=1, clearColor=SKY, fitAspect=1.0),
                                comp("CameraRotate", targetObject="Showroom/Turntable", averageDistance=7.5,
                                     minDistance=4.0, maxDistance=12.0, yMinLimit=5, yMaxLimit=40)],
                 pos=(0, 2.4, -7.5), rot=(12, 0, 0))
    return {"screen": "MainMenu", "objects": [camera, garage_set.showroom(), canvas]}
