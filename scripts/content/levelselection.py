from lib import *
import levels

CTRL = "Canvas/Controller:LevelSelection"


# A level's button: its open and locked looks (the controller shows one) and its number.
LEVEL_BUTTON = prefab("prefabs/ui/level_button.json", obj("Level", [
    rect(size=(120, 120)), comp("Image", color=PANEL_LIGHT), comp("Button")], [
    image("Open", "#38C17240", size=(120, 120), raycast=False),
    image("Lock", "#000000B0", size=(120, 120), raycast=False,
          children=[text("Icon", "LOCKED", size=(110, 26), pos=(0, -42), font=17, color=MUTED)]),
    text("Number", "", size=(120, 80), pos=(0, 8), font=52),
]))


def level_button(n, x, y):
    return instance(LEVEL_BUTTON, str(n), [comp("RectTransform", anchoredPosition=[x, y])],
                    [obj("Number", [comp("Text", text=str(n))])])


def grid(count):
    # Five across 700 units: the list fits a window held upright as well as across.
    out = []
    for i in range(count):
        col, row = i % 5, i // 5
        out.append(level_button(i + 1, -276 + 138 * col, 70 - 140 * row))
    return out


def level_list(name, title, panel, count):
    """One mode's level grid, with a button back to the mode choice."""
    p = "Canvas"
    return obj(name, [full(), comp("ObjectActions")], [
        text("Title", title, anchor=(0.5, 0.88), size=(680, 80), font=50, color=ACCENT),
        obj(panel, [rect(size=(700, 300), pos=(0, -10))], grid(count)),
        button("Modes", "MODES", [call(f"{p}/{name}:ObjectActions", "Hide"),
                                  call(f"{p}/ModeSelection:ObjectActions", "Show")], anchor=(0, 0), pos=(130, 60),
               size=(200, 70), color=PANEL_LIGHT, label_color=WHITE),
    ])


def screen():
    p = "Canvas"
    modes = obj("ModeSelection", [full()], [
        text("Title", "CHOOSE A MODE", anchor=(0.5, 0.85), size=(680, 80), font=56, color=ACCENT),
        button("Mode1", "TAKEDOWN", [call(CTRL, "playMode", 1)], pos=(-232, 0), size=(220, 200), font=34,
               children=[text("Info", "wear the target down", size=(200, 60), pos=(0, -60), font=18, color=INK)]),
        button("Mode2", "CHASE", [call(CTRL, "playMode", 2)], pos=(0, 0), size=(220, 200), font=34,
               children=[text("Info", "race the route to the finish", size=(200, 60), pos=(0, -60), font=18,
                              color=INK)]),
        button("Mode3", "FREE DRIVE", [call(CTRL, "playMode", 3)], pos=(232, 0), size=(220, 200), font=34,
               children=[text("Info", "no clock, no target", size=(200, 60), pos=(0, -60), font=18, color=INK)]),
    ])
    numbered = level_list("LevelSelectionOld", "TAKEDOWN LEVELS", "LevelsPanel", len(levels.NUMBERED))
    chase = level_list("LevelSelectionChase", "CHASE LEVELS", "LevelsPanelChase", len(levels.CHASE))
    modes["components"].append(comp("ObjectActions"))
    loading = obj("Loading", [full(), comp("Image", color=INK), comp("LoadScene", loadingslider=f"{p}/Loading/Bar")], [
        text("Label", "LOADING...", size=(600, 80), pos=(0, 40), font=44, color=ACCENT),
        image("BarBack", PANEL_LIGHT, size=(600, 24), pos=(0, -40), raycast=False),
        obj("Bar", [rect(size=(600, 24), pos=(0, -40)), comp("Image", color=ACCENT, fillAmount=0.0,
                                                              raycastTarget=False)]),
    ], active=False)
    controller = obj("Controller", [rect(size=(10, 10)), comp(
        "LevelSelection", PreviousScene="PlayerSelection", NextScene="Gameplay", Locked=True,
        PlayableLevels=len(levels.NUMBERED), PlayableLevelsChase=len(levels.CHASE), LoadingScreen=f"{p}/Loading",
        LevelsPanel=f"{p}/LevelSelectionOld/LevelsPanel", LevelsPanelChase=f"{p}/LevelSelectionChase/LevelsPanelChase",
        ModeSelection=f"{p}/ModeSelection", LevelSelectionOld=f"{p}/LevelSelectionOld",
        LevelSelectionChase=f"{p}/LevelSelectionChase")])
    back = button("Back", "BACK", [call(CTRL, "BackBtn")], anchor=(1, 0), pos=(-130, 60), size=(200, 70),
                  color=PANEL_LIGHT, label_color=WHITE)
    canvas = obj("Canvas", [full()], [image("Background", "#16203A", stretch=(0, 0, 1, 1), raycast=False), modes,
                                      numbered, chase, back, controller, loading])
    camera = obj("MainCamera", [comp("Camera", fieldOfView=60, depth=1, clearColor="#16203A")])
    return {"screen": "LevelSelection", "objects": [camera, canvas]}
