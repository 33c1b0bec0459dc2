"""The garage: one vehicle on show at a time, its stats, price and unlock
ways, and the customisation panel."""
from lib import *
import garage_set
import vehicles

PS = "Canvas/Controller:PlayerSelection"
CU = "Canvas/Customization:Customization"
UI = "Canvas/Garage"


def stat_bar(name, y):
    return image(name, PANEL_LIGHT, anchor=(0, 0.5), size=(240, 26), pos=(300, y), raycast=False, children=[
        text("Label", name.replace("_Bar", "").upper(), anchor=(0, 0.5), size=(200, 26), pos=(-110, 0), font=20,
             color=MUTED, align="MiddleRight"),
        obj("Fill", [rect(size=(236, 22)), comp("Image", color=ACCENT, fillAmount=0.0, raycastTarget=False)])])


def item_row(kind, count, y, method, labels=None, colours=None):
    buttons = []
    for i in range(count):
        colour = colours[i] if colours else PANEL_LIGHT
        buttons.append(button(f"{kind}{i}", labels[i] if labels else "", [call(CU, method, i)],
                              pos=(-390 + 112 * i, 0), size=(100, 100), color=colour, label_color=WHITE, font=16))
        # The first child carries the price label.
        buttons[-1]["children"][0]["components"][1]["text"] = "Price:100" if i else "Purchased"
        buttons[-1]["children"][0]["components"][0] = rect((0.5, 0), (100, 26), (0, 14))
    return obj(f"{kind}Bar", [rect(size=(1000, 110), pos=(0, y))], buttons)


def customization_panel(n_vehicles):
    p = "Canvas/Customization"
    paints = item_row("Color", len(vehicles.PAINTS), 0, "updateColor", colours=vehicles.PAINTS)
    tyres = item_row("Tyre", 4, 0, "updateTyres", labels=[f"T{i + 1}" for i in range(4)],
                     colours=vehicles.TYRE_COLOURS)
    spoilers = item_row("Spoiler", 4, 0, "updateSpoiler", labels=[f"S{i + 1}" for i in range(4)],
                        colours=vehicles.SPOILER_COLOURS)
    decals = item_row("Decal", 4, 0, "updateDecals", labels=[f"D{i + 1}" for i in range(4)],
                      colours=vehicles.DECAL_COLOURS)
    paints["active"] = True
    for r in (tyres, spoilers, decals):
        r["active"] = False
    bars = obj("Items", [rect((0.5, 0), (1000, 110), (0, 200))], [paints, tyres, spoilers, decals])

    def show_only(bar):
        calls = [call(f"{p}/Items/{b}Bar:ObjectActions", "Hide") for b in ("Color", "Tyre", "Spoiler", "Decal")]
        return calls + [call(f"{p}/Items/{bar}Bar:ObjectActions", "Show")]

    for r in (paints, tyres, spoilers, decals):
        r["components"].append(comp("ObjectActions"))
    tabs = obj("Tabs", [rect((0.5, 0), (900, 70), (0, 300))], [
        button("Paint", "PAINT", [call(CU, "colors"), *show_only("Color")], pos=(-330, 0), size=(200, 64)),
        button("Tyres", "TYRES", [call(CU, "tyres"), *show_only("Tyre")], pos=(-110, 0), size=(200, 64)),
        button("Spoilers", "SPOILERS", [call(CU, "Spoilers"), *show_only("Spoiler")], pos=(110, 0), size=(200, 64)),
        button("Decals", "DECALS", [call(CU, "Decals"), *show_only("Decal")], pos=(330, 0), size=(200, 64)),
    ])
    buys = obj("Buy", [rect((0.5, 0), (900, 80), (0, 90))], [
        button("BuyColor", "BUY 100", [call(CU, "buyColor")], size=(220, 72), color=GOOD, label_color=WHITE,
               active=False),
        button("BuyTyres", "BUY 100", [call(CU, "buyTyres")], size=(220, 72), color=GOOD, label_color=WHITE,
               active=False),
        button("BuySpoiler", "BUY 100", [call(CU, "buySpoiler")], size=(220, 72), color=GOOD, label_color=WHITE,
               active=False),
        button("BuyDecals", "BUY 100", [call(CU, "buyDecals")], size=(220, 72), color=GOOD, label_color=WHITE,
               active=False),
    ])
    insufficient = panel("InsufficientCash", [
        text("Text", "NOT ENOUGH COINS", size=(560, 70), pos=(0, 40), font=40, color=BAD),
        close_button(f"{p}/InsufficientCash", "OK", pos=(0, -70))], size=(640, 280))
    success = panel("Purchased", [
        text("Text", "PURCHASED!", size=(560, 70), pos=(0, 40), font=44, color=GOOD),
        close_button(f"{p}/Purchased", "OK", pos=(0, -70))], size=(640, 280))
    poses = obj("Poses", [], [
        obj("Paint", [], pos=(4.5, 2.2, -5.5), rot=(12, -38, 0)),
        obj("Tyre", [], pos=(3.4, 0.9, -2.6), rot=(8, -55, 0)),
        obj("Spoiler", [], pos=(-3.5, 3.2, -4.5), rot=(25, 35, 0)),
        obj("Decals", [], pos=(0, 6.5, -1.5), rot=(70, 0, 0)),
    ])
    customization = comp(
        "Customization", defaultColor=f"{p}/Items/ColorBar/Color0:Image", allColors=vehicles.PAINTS,
        UI_ColorsObj=[f"{p}/Items/ColorBar/Color{i}" for i in range(len(vehicles.PAINTS))],
        UI_TyresObj=[f"{p}/Items/TyreBar/Tyre{i}" for i in range(4)],
        UI_SpoilersObj=[f"{p}/Items/SpoilerBar/Spoiler{i}" for i in range(4)],
        UI_DecalsObj=[f"{p}/Items/DecalBar/Decal{i}" for i in range(4)],
        Players=[{"playerMat": [vehicles.material(v)]} for v in vehicles.VEHICLES[:n_vehicles]],
        insufficentCash=f"{p}/InsufficientCash", successfullyPurchased=f"{p}/Purchased",
        buyColorsBtn=f"{p}/Buy/BuyColor", buyTyresBtn=f"{p}/Buy/BuyTyres", buySpoilerBtn=f"{p}/Buy/BuySpoiler",
        buyDecalsBtn=f"{p}/Buy/BuyDecals", colorBar=f"{p}/Items/ColorBar", tyreBar=f"{p}/Items/TyreBar",
        cameraColorPosition="Poses/Paint", cameraTyrePosition="Poses/Tyre", cameraSpoilerPosition="Poses/Spoiler",
        cameraDecalsPosition="Poses/Decals")
    back = button("Back", "DONE", [call(CU, "backBtn")], anchor=(0, 1), pos=(120, -50), size=(200, 70),
                  color=PANEL_LIGHT, label_color=WHITE)
    return obj("Customization", [full(), comp("ObjectActions"), customization],
               [tabs, bars, buys, back, insufficient, success], active=False), poses


def screen():
    vs = vehicles.VEHICLES
    models = [vehicles.garage_model(v, f"Car{i}", f"Showroom/Cars/Car{i}", i == 0) for i, v in enumerate(vs)]
    for m in models:
        m["rotation"] = [0, 215, 0]  # a three-quarter view from the camera
    showroom = garage_set.showroom(with_car=False)
    showroom["children"].append(obj("Cars", [], models))
    players = []
    for i, v in enumerate(vs):
        players.append({
            "playerID": v["id"], "PlayerObject": f"Showroom/Cars/Car{i}", "Speed": v["stats"][0],
            "Health": v["stats"][1], "Acceleration": v["stats"][2], "Locked": v["unlock"] != "free",
            "UnlockThroughGems": v["unlock"] == "gems", "UnlockThroughWatchVideo": v["unlock"] == "video",
            "UnlockThroughCoins": v["unlock"] == "coins", "CoinsPrice": v["price"],
        })
    # Each badge rides on its car, so it shows only with the car on show.
    for i, m in enumerate(models):
        m["children"].append(text("Lock", "LOCKED", anchor=(0.5, 0.62), size=(300, 60), font=40, color=BAD,
                                  active=False))
    ui = obj("Garage", [full()], [
        text("Title", "GARAGE", anchor=(0.5, 0.93), size=(600, 80), font=56, color=ACCENT),
        stat_bar("Speed_Bar", 200), stat_bar("Handling_Bar", 160), stat_bar("Acceleration_Bar", 120),
        button("Next", ">", [call(PS, "Next")], anchor=(1, 0.5), pos=(-80, 0), size=(96, 140), font=60,
               color=PANEL_LIGHT, label_color=WHITE),
        button("Prev", "<", [call(PS, "Previous")], anchor=(0, 0.5), pos=(80, 0), size=(96, 140), font=60,
               color=PANEL_LIGHT, label_color=WHITE),
        obj("Price", [rect((0.5, 0), (340, 70), (0, 210)), comp("Image", color=PANEL)],
            [text("Value", "0", size=(320, 60), font=40, color=ACCENT)]),
        button("BuyCoins", "BUY", [call(PS, "buyPlayer")], anchor=(0.5, 0), pos=(0, 120), size=(300, 90), font=40),
        button("BuyGems", "BUY WITH GEMS", [call(PS, "buyPlayer")], anchor=(0.5, 0), pos=(0, 120), size=(340, 90),
               color="#6CD4FF", font=32),
        button("BuyVideo", "UNLOCK (VIDEO)", [call(PS, "buyWithWatchVideo")], anchor=(0.5, 0), pos=(0, 120),
               size=(340, 90), color=GOOD, label_color=WHITE, font=32),
        # Its handler clicks once the interstitial moment has passed.
        button("Play", "DRIVE", [call(PS, "PlayLevel")], anchor=(1, 0), pos=(-170, 70), size=(280, 100), font=48,
               click=False),
        button("Customize", "CUSTOMISE", [call(PS, "cutmizationActive")], anchor=(0, 0), pos=(170, 70),
               size=(280, 90), color=PANEL_LIGHT, label_color=WHITE),
        button("Back", "BACK", [call(PS, "BackBtn")], anchor=(0, 1), pos=(120, -50), size=(200, 70),
               color=PANEL_LIGHT, label_color=WHITE),
    ])
    custom, poses = customization_panel(len(vs))
    loading = obj("Loading", [full(), comp("Image", color=INK)],
                  [text("Label", "LOADING...", size=(600, 80), font=44, color=ACCENT)], active=False)
    controller = obj("Controller", [rect(size=(10, 10)), comp(
        "PlayerSelection", PreviousScene="MainMenu", NextScene="LevelSelection",
        Selection_UI={
            "LoadingScreen": "Canvas/Loading", "Speed_Bar": f"{UI}/Speed_Bar/Fill:Image",
            "Handling_Bar": f"{UI}/Handling_Bar/Fill:Image", "Acceleration_Bar": f"{UI}/Acceleration_Bar/Fill:Image",
            "PlayBtn": f"{UI}/Play", "NextBtn": f"{UI}/Next", "PrevBtn": f"{UI}/Prev", "BuyButton": f"{UI}/BuyCoins",
            "buywithGems": f"{UI}/BuyGems", "buywithWatchVideo": f"{UI}/BuyVideo",
            "playerPrice": f"{UI}/Price/Value", "priceObject": f"{UI}/Price", "customizedButton": f"{UI}/Customize",
        },
        Players=players, mainCamera="MainCamera", cameraDefaultPosition="Poses/Rest", ifCustomization=True,
        onCustomization=[call("Canvas/Customization:ObjectActions", "Show"),
                         call(f"{UI}:ObjectActions", "Hide")],
        backtoPlayerSelection=[call("Canvas/Customization:ObjectActions", "Hide"),
                               call(f"{UI}:ObjectActions", "Show")],
        Garage="Showroom", Lock=[f"Showroom/Cars/Car{i}/Lock" for i in range(len(vs))])])
    ui["components"].append(comp("ObjectActions"))
    poses["children"].append(obj("Rest", [], pos=(0, 2.4, -7.5), rot=(12, 0, 0)))
    camera = obj("MainCamera", [comp("Camera", fieldOfView=50, depth=1, clearColor="#1E2230")], pos=(0, 2.4, -7.5),
                 rot=(12, 0, 0))
    canvas = obj("Canvas", [full()], [ui, custom, controller, loading])
    return {"screen": "PlayerSelection", "objects": [camera, showroom, poses, canvas]}
