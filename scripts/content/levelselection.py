from lib import *
import levels

CTRL = "Canvas/Controller:LevelSelection"


def reward_row(colour):
    """What a level pays: a coin and the amount."""
    return obj("Reward", [rect(size=(110, 28), pos=(0, -40))], [
        obj("Coin", [rect(size=(22, 22), pos=(-34, 0)), comp("Image", color=colour, sprite="ui/coin",
                                                              raycastTarget=False)]),
        text("Amount", "", size=(70, 28), pos=(14, 0), font=18, color=colour, align="MiddleLeft")])


# A level's button: its open and locked looks (the controller shows one), its number, the
# reward it pays and, once it is won, a star.
LEVEL_BUTTON = prefab("prefabs/ui/level_button.json", obj("Level", [
    rect(size=(124, 124)), comp("Image", color=PANEL_LIGHT), comp("Button")], [
    image("Open", "#38C17230", size=(124, 124), raycast=False),
    # A locked level covers the tile: its lock, its number in the corner and what it will pay.
    image("Lock", "#12151D", size=(124, 124), raycast=False, children=[
        obj("Icon", [rect(size=(50, 50), pos=(0, 12)), comp("Image", color=MUTED, sprite="ui/lock",
                                                             raycastTarget=False)]),
        text("Number", "", size=(40, 30), pos=(-38, 40), font=20, color=MUTED),
        reward_row(MUTED)]),
    text("Number", "", size=(110, 64), pos=(0, 14), font=46, outline="#14161CC0"),
    reward_row(ACCENT),
    obj("Cleared", [rect(size=(34, 34), pos=(40, 40)), comp("Image", color=ACCENT, sprite="ui/star",
                                                           raycastTarget=False)], active=False),
]))


def level_button(n, x, y, reward):
    return instance(LEVEL_BUTTON, str(n), [comp("RectTransform", anchoredPosition=[x, y])],
                    [obj("Number", [comp("Text", text=str(n))]),
                     obj("Reward", [], [obj("Amount", [comp("Text", text=str(reward))])]),
                     obj("Lock", [], [obj("Number", [comp("Text", text=str(n))]),
                                      obj("Reward", [], [obj("Amount", [comp("Text", text=str(reward))])])])])


def grid(rewards):
    # Five across 700 units: the list fits a window held upright as well as across.
    out = []
    for i, reward in enumerate(rewards):
        col, row = i % 5, i // 5
        out.append(level_button(i + 1, -276 + 138 * col, 70 - 140 * row, reward))
    return out


def level_list(name, title, panel, rewards):
    """One mode's level grid, with a button back to the mode choice."""
    p = "Canvas"
    return obj(name, [full(), comp("ObjectActions")], [
        text("Title", title, anchor=(0.5, 0.88), size=(680, 80), font=50, color=ACCENT),
        obj(panel, [rect(size=(700, 300), pos=(0, -10))], grid(rewards)),
        button("Modes", "MODES", [call(f"{p}/{name}:ObjectActions", "Hide"),
                                  call(f"{p}/ModeSelection:ObjectActions", "Show")], anchor=(0, 0), pos=(120, 55),
               size=(200, 70), color=PANEL_LIGHT, label_color=WHITE),
    ])


def screen():
    p = "Canvas"
    def card(n, title, info, picture, x):
        """A mode's card: its picture over its name and what it is about."""
        return button(f"Mode{n}", "", [call(CTRL, "playMode", n)], pos=(x, -10), size=(220, 300), children=[
            obj("Picture", [rect(size=(196, 150), pos=(0, 60)), comp("Image", color=PANEL,
                                                                     raycastTarget=False)], [
                obj("Icon", [rect(size=(120, 120)), comp("Image", color=WHITE, sprite=f"ui/{picture}",
                                                         raycastTarget=False)])]),
            text("Name", title, size=(196, 44), pos=(0, -52), font=30, color=INK),
            text("Info", info, size=(196, 56), pos=(0, -104), font=18, color=INK)])

    modes = obj("ModeSelection", [full()], [
        text("Title", "CHOOSE A MODE", anchor=(0.5, 0.87), size=(680, 80), font=56, color=ACCENT,
             outline="#000000A0"),
        card(1, "TAKEDOWN", "wear the\ntarget down", "takedown", -232),
        card(2, "CHASE", "race the route\nto the finish", "flag", 0),
        card(3, "FREE DRIVE", "no clock,\nno target", "wheel", 232),
    ])
    numbered = level_list("LevelSelectionOld", "TAKEDOWN LEVELS", "LevelsPanel", [l.reward for l in levels.NUMBERED])
    chase = level_list("LevelSelectionChase", "CHASE LEVELS", "LevelsPanelChase", [l.reward for l in levels.CHASE])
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
    back = button("Back", "BACK", [call(CTRL, "BackBtn")], anchor=(1, 0), pos=(-120, 55), size=(200, 70),
                  color=PANEL_LIGHT, label_color=WHITE)
    canvas = obj("Canvas", [full()], [image("Background", "#16203A", stretch=(0, 0, 1, 1), raycast=False), modes,
                                      numbered, chase, back, controller, loading])
    camera = obj("MainCamera", [comp("Camera", fieldOfView=60, depth=1, clearColor="#16203A")])
    return {"screen": "LevelSelection", "objects": [camera, canvas]}
