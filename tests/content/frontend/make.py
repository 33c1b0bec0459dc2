#!/usr/bin/env python3
"""Writes the front-end test screens beside this file (and the bad one in
../frontend_bad). Run it after a change and commit the JSON it writes.

Every button gets its own place on the 1280 x 720 canvas, so that a tap at
its centre reaches it and nothing covers it; containers span the canvas.
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
_slot = [0]


def comp(t, **f):
    d = {"type": t}
    d.update(f)
    return d


def obj(name, comps=(), children=(), active=True, pos=None):
    o = {"name": name}
    if not active:
        o["active"] = False
    if pos is not None:
        o["position"] = pos
    if comps:
        o["components"] = list(comps)
    if children:
        o["children"] = list(children)
    return o


def full():
    return comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0])


def place():
    n = _slot[0]
    _slot[0] += 1
    return comp("RectTransform", sizeDelta=[130, 50], anchoredPosition=[-570 + (n % 9) * 142, 320 - (n // 9) * 62])


def call(t, m, arg=None):
    c = {"target": t, "method": m}
    if arg is not None:
        c["arg"] = arg
    return c


def button(name, calls, children=(), active=True):
    return obj(name, [place(), comp("Image"), comp("Button", onClick=list(calls))],
               [obj("Text", [comp("Text", text=name)])] + list(children), active=active)


def panel(name, children=(), comps=(), active=True):
    return obj(name, [full(), *comps], children, active=active)


def sound():
    return obj("Sound", [comp("AudioSource", playOnEnable=False),
                         comp("SoundManager", buttonMainSound="click", soundSource="Sound:AudioSource",
                              mainMenuSound="Sound/MenuMusic", gamePlaySound="Sound/GameMusic")],
               [obj("MenuMusic", [comp("AudioSource", clip="menu_music", loop=True)]),
                obj("GameMusic", [comp("AudioSource", clip="game_music", loop=True)], active=False)])


def write(path, screen):
    with open(path, "w") as f:
        f.write(json.dumps(screen, indent=1) + "\n")


def main_menu():
    _slot[0] = 0
    m = "Canvas:MainMenu"
    cal = "Canvas/Calendar:RewardTimer"
    q = "Canvas/Settings/Quality:GraphicSetting"
    days = range(7)
    settings = panel("Settings",
                     [obj("Volume", [place(), comp("Slider", onValueChanged=[call(m, "changeVolume")])])]
                     + [button(f"Control{i}", [call(m, "SetControl", i)], [obj("Glow")]) for i in range(3)]
                     + [button(f"Graphics{i}", [call(m, "SetGraphs", i), call(q, "updateGraphics", i)], [obj("Glow")])
                        for i in range(3)]
                     + [obj("Quality", [comp("GraphicSetting",
                                             lowGraphic=["Canvas/Settings/Quality/LowOn", "Canvas/Settings/Quality/LowOff"],
                                             mediumGraphic=["Canvas/Settings/Quality/MediumOn",
                                                            "Canvas/Settings/Quality/MediumOff"],
                                             highGraphic=["Canvas/Settings/Quality/HighOn",
                                                          "Canvas/Settings/Quality/HighOff"])],
                            [obj(n) for n in ["LowOn", "LowOff", "MediumOn", "MediumOff", "HighOn", "HighOff"]])])
    calendar = obj("Calendar", [comp("RewardTimer", timeRemaining=86400,
                                     ClaimBtns=[f"Canvas/Calendar/Panel/Day{d}/Claim" for d in days],
                                     aCTIVATEDrEWARDiMG=[f"Canvas/Calendar/Panel/Day{d}/Glow" for d in days],
                                     Claimed=[f"Canvas/Calendar/Panel/Day{d}/Label" for d in days],
                                     BlackBg=[f"Canvas/Calendar/Panel/Day{d}/Cover" for d in days],
                                     ThisPanel="Canvas/Calendar/Panel", timeText="Canvas/Calendar/Panel/Countdown:Text",
                                     CardPanel="Canvas/Calendar/Panel/Card", Notify="Canvas/Calendar/Notify",
                                     CardText="Canvas/Calendar/Panel/Card/Amount:Text")],
                   [panel("Panel",
                          [panel(f"Day{d}", [button("Claim", [call(cal, "ClaimReward", d)], active=False),
                                             obj("Glow", active=False),
                                             obj("Label", [comp("Text", text=f"DAY {d + 1}")]),
                                             obj("Cover", active=False)]) for d in days]
                          + [obj("Countdown", [comp("Text")]),
                             panel("Card", [obj("Amount", [comp("Text")])], active=False),
                             button("Close", [call("Canvas/Calendar/Panel:ObjectActions", "Hide")])],
                          comps=[comp("ObjectActions")], active=False),
                    obj("Notify", active=False)])
    canvas = obj("Canvas", [full(), comp("MainMenu", NextScene="PlayerSelection", SettingDialogue="Canvas/Settings",
                                         ExitDialogue="Canvas/ExitDialog", Shop="Canvas/Shop",
                                         LoadingScreen="Canvas/Loading", volumeSlider="Canvas/Settings/Volume:Slider",
                                         Glow=[f"Canvas/Settings/Control{i}/Glow" for i in range(3)],
                                         Graphics_Glow=[f"Canvas/Settings/Graphics{i}/Glow" for i in range(3)])],
                 [button("Play", [call(m, "PlayBtn")]),
                  button("Video", [call(m, "WatchVideo")]),
                  button("OpenSettings", [call(m, "DialogueOpen", {"object": "Canvas/Settings"})]),
                  button("OpenShop", [call(m, "DialogueOpen", {"object": "Canvas/Shop"})]),
                  button("Site", [call(m, "openLink", "https://example.com/throttle")]),
                  button("FileLink", [call(m, "openLink", "file:///etc/passwd")]),
                  settings,
                  panel("Shop"),
                  panel("ExitDialog", [button("Yes", [call(m, "Exit")])]),
                  panel("Loading"),
                  calendar])
    return {"screen": "MainMenu", "objects": [sound(), canvas]}


def level_selection(bad=False):
    _slot[0] = 0
    ls = "Canvas:LevelSelection"

    def level(name):
        # Child 0 is the open look, child 1 the lock badge; the label comes after them.
        return obj(name, [place(), comp("Image"), comp("Button")],
                   [obj("Open", active=False), obj("Badge"), obj("Text", [comp("Text", text=name)])])

    def levels(n):
        return [level(str(i)) for i in range(1, n + 1)]

    grid = levels(6) + ([level("Back")] if bad else [])
    canvas = obj("Canvas", [full(), comp("LevelSelection", PreviousScene="PlayerSelection", NextScene="Gameplay",
                                         Locked=True, PlayableLevels=4, PlayableLevelsChase=3,
                                         LoadingScreen="Canvas/Loading", LevelsPanel="Canvas/Levels/Grid",
                                         LevelsPanelChase="Canvas/Chase/Grid", ModeSelection="Canvas/Modes",
                                         LevelSelectionOld="Canvas/Levels", LevelSelectionChase="Canvas/Chase")],
                 [panel("Modes", [button(f"Mode{k}", [call(ls, "playMode", k)]) for k in (1, 2, 3)]),
                  panel("Levels", [panel("Grid", grid)]),
                  panel("Chase", [panel("Grid", levels(3))]),
                  button("Back", [call(ls, "BackBtn")]),
                  panel("Loading", comps=[comp("LoadScene")], active=False)])
    return {"screen": "LevelSelection", "objects": [canvas]}


def garage():
    _slot[0] = 0
    ps = "Garage:PlayerSelection"
    cz = "Canvas/Customise:Customization"

    def vehicle(i, **f):
        d = {"playerID": 10 + i, "PlayerObject": f"Garage/Car{i}", "Speed": 60 + 10 * i, "Health": 50,
             "Acceleration": 40 + 20 * i}
        d.update(f)
        return d

    def car(i):
        return obj(f"Car{i}", [comp("PlayerCustomization", playerID=10 + i, defaultColor=[0.8, 0.1, 0.1],
                                    tyres=[{"name": "front", "Models": [f"Garage/Car{i}/Tyre{k}" for k in range(2)]}],
                                    spoilers=[f"Garage/Car{i}/Spoiler{k}" for k in range(2)],
                                    decals=[f"Garage/Car{i}/Decal{k}" for k in range(2)])],
                   [obj(f"Tyre{k}") for k in range(2)] + [obj(f"Spoiler{k}") for k in range(2)]
                   + [obj(f"Decal{k}") for k in range(2)], active=False)

    ui = {"LoadingScreen": "Canvas/Loading", "Speed_Bar": "Canvas/Bars/Speed", "Handling_Bar": "Canvas/Bars/Handling",
          "Acceleration_Bar": "Canvas/Bars/Acceleration", "PlayBtn": "Canvas/Play", "NextBtn": "Canvas/Next",
          "PrevBtn": "Canvas/Prev", "BuyButton": "Canvas/Buy", "buywithGems": "Canvas/BuyGems",
          "buywithWatchVideo": "Canvas/Video", "playerPrice": "Canvas/PriceTag/Price:Text",
          "priceObject": "Canvas/PriceTag", "customizedButton": "Canvas/CustomiseBtn"}
    root = obj("Garage", [comp("PlayerSelection", PreviousScene="MainMenu", NextScene="LevelSelection",
                               ifCustomization=True, mainCamera="Garage/Camera", cameraDefaultPosition="Garage/Rest",
                               Garage="Garage/Set", Lock=[f"Canvas/Locks/Lock{i}" for i in range(3)],
                               Players=[vehicle(0), vehicle(1, UnlockThroughCoins=True, CoinsPrice=500),
                                        vehicle(2, UnlockThroughGems=True, UnlockThroughWatchVideo=True,
                                                CoinsPrice=30)],
                               onCustomization=[call("Canvas/Customise:ObjectActions", "Show")],
                               backtoPlayerSelection=[call("Canvas/Customise:ObjectActions", "Hide")],
                               Selection_UI=ui)],
               [obj("Camera", pos=[0, 2, -8]), obj("Rest", pos=[0, 2, -8]), obj("Set", active=False),
                car(0), car(1), car(2),
                obj("ColourPose", pos=[3, 1, -4]), obj("TyrePose", pos=[2, 0.5, -2]),
                obj("SpoilerPose", pos=[0, 2, 4]), obj("DecalPose", pos=[-3, 1, -1])])
    customise = panel("Customise", [
        panel("Colors", [button(f"Color{k}", [call(cz, "updateColor", k)]) for k in range(3)]),
        panel("Tyres", [button(f"Tyre{k}", [call(cz, "updateTyres", k)]) for k in range(2)]),
        panel("Spoilers", [button(f"Spoiler{k}", [call(cz, "updateSpoiler", k)]) for k in range(2)]),
        panel("Decals", [button(f"Decal{k}", [call(cz, "updateDecals", k)]) for k in range(2)]),
        button("BuyColor", [call(cz, "buyColor")], active=False),
        button("BuyTyre", [call(cz, "buyTyres")], active=False),
        button("BuySpoiler", [call(cz, "buySpoiler")], active=False),
        button("BuyDecal", [call(cz, "buyDecals")], active=False),
        obj("NoCash", active=False), obj("Bought", active=False),
        button("TabColors", [call(cz, "colors")]), button("TabTyres", [call(cz, "tyres")]),
        button("TabSpoilers", [call(cz, "Spoilers")]), button("TabDecals", [call(cz, "Decals")]),
        button("CloseCustomise", [call(cz, "backBtn")])],
        comps=[comp("ObjectActions"), comp("Customization",
                                           defaultColor="Canvas/Customise/Colors/Color0:Image",
                                           allColors=[[1, 1, 1], [0.1, 0.3, 0.9], [0.1, 0.8, 0.2]],
                                           UI_ColorsObj=[f"Canvas/Customise/Colors/Color{k}" for k in range(3)],
                                           UI_TyresObj=[f"Canvas/Customise/Tyres/Tyre{k}" for k in range(2)],
                                           UI_SpoilersObj=[f"Canvas/Customise/Spoilers/Spoiler{k}" for k in range(2)],
                                           UI_DecalsObj=[f"Canvas/Customise/Decals/Decal{k}" for k in range(2)],
                                           Players=[{"playerMat": [f"car{i}_paint"]} for i in range(3)],
                                           insufficentCash="Canvas/Customise/NoCash",
                                           successfullyPurchased="Canvas/Customise/Bought",
                                           buyColorsBtn="Canvas/Customise/BuyColor",
                                           buyTyresBtn="Canvas/Customise/BuyTyre",
                                           buySpoilerBtn="Canvas/Customise/BuySpoiler",
                                           buyDecalsBtn="Canvas/Customise/BuyDecal",
                                           colorBar="Canvas/Customise/Colors", tyreBar="Canvas/Customise/Tyres",
                                           cameraColorPosition="Garage/ColourPose",
                                           cameraTyrePosition="Garage/TyrePose",
                                           cameraSpoilerPosition="Garage/SpoilerPose",
                                           cameraDecalsPosition="Garage/DecalPose")],
        active=False)
    canvas = obj("Canvas", [full()],
                 [button("Next", [call(ps, "Next")]), button("Prev", [call(ps, "Previous")]),
                  button("Play", [call(ps, "PlayLevel")]), button("Buy", [call(ps, "buyPlayer")]),
                  button("BuyGems", [call(ps, "buyPlayer")]), button("Video", [call(ps, "WatchVideoUnlock")]),
                  button("Back", [call(ps, "BackBtn")]), button("CustomiseBtn", [call(ps, "cutmizationActive")]),
                  panel("PriceTag", [obj("Price", [comp("Text")])]),
                  panel("Bars", [obj(n, [place(), comp("Image", fillAmount=0, raycastTarget=False)])
                                 for n in ["Speed", "Handling", "Acceleration"]]),
                  panel("Locks", [obj(f"Lock{i}") for i in range(3)]),
                  panel("Loading", active=False),
                  customise])
    return {"screen": "PlayerSelection", "objects": [root, canvas]}


if __name__ == "__main__":
    write(os.path.join(HERE, "MainMenu.json"), main_menu())
    write(os.path.join(HERE, "LevelSelection.json"), level_selection())
    write(os.path.join(HERE, "PlayerSelection.json"), garage())
    write(os.path.join(HERE, "..", "frontend_bad", "LevelSelection.json"), level_selection(bad=True))
