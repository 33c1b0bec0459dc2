"""The garage: one vehicle on show at a time, its stats, price and unlock
ways, and the customisation panel."""
from lib import *
import garage_set
import vehicles

PS = "Canvas/Controller:PlayerSelection"
CU = "Canvas/Customization:Customization"
UI = "Canvas/Garage"


def stat_bar(name, y):
    # Top-left under BACK: clear of the car in a window held upright as well as across.
    return image(name, PANEL_LIGHT, anchor=(0, 1), size=(200, 24), pos=(270, y), raycast=False, children=[
        text("Label", name.replace("_Bar", "").upper(), anchor=(0, 0.5), size=(150, 24), pos=(-80, 0), font=17,
             color=WHITE, align="MiddleRight"),
        obj("Fill", [rect(size=(196, 20)), comp("Image", color=ACCENT, fillAmount=0.0, raycastTarget=False)])])


def luminance(hex_colour):
    r, g, b = (int(hex_colour[i:i + 2], 16) / 255 for i in (1, 3, 5))
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def wallet():
    """Both balances, over the garage and the customise panel alike: they are spent here."""
    def pill(name, label, colour, y, field, sprite):
        return obj(name, [rect((1, 1), (200, 52), (-120, y)), comp("Image", color=PANEL), field], [
            obj("Picture", [rect((0, 0.5), (26, 26), (24, 0)), comp("Image", color=colour, sprite=f"ui/{sprite}",
                                                                   raycastTarget=False)]),
            text("Icon", label, anchor=(0, 0.5), size=(62, 40), pos=(71, 0), font=16, color=colour),
            text("Value", "0", anchor=(1, 0.5), size=(110, 40), pos=(-63, 0), font=26, align="MiddleRight")])
    return obj("Wallet", [full()], [
        pill("Coins", "COINS", ACCENT, -46, comp("CashUpdate", CashText="Canvas/Wallet/Coins/Value", cash=True),
             "coin"),
        pill("Gems", "GEMS", GEM, -108, comp("CashUpdate", GemsText="Canvas/Wallet/Gems/Value", cash=False,
                                            gems=True), "gem"),
    ])


PER_ROW = 6  # items across: six fit 720 units, the width of a window held upright


def swatch_prefab():
    """A customisation item's button: its price on a dark strip along the bottom, so it reads on every swatch."""
    b = button("Item", "", [], size=(96, 84), color=PANEL_LIGHT, label_color=WHITE, font=15)
    label = b["children"][0]
    label["components"][0] = rect((0.5, 0), (96, 24), (0, 12))
    label["components"][1]["text"] = "Price:100"
    label["components"].insert(1, comp("Image", color="#000000A8", raycastTarget=False))
    return prefab("prefabs/ui/item_button.json", b)


def item_row(kind, count, y, method, labels=None, colours=None):
    buttons = []
    rows = (count + PER_ROW - 1) // PER_ROW
    for i in range(count):
        col, row = i % PER_ROW, i // PER_ROW
        in_row = min(PER_ROW, count - row * PER_ROW)
        colour = colours[i] if colours else PANEL_LIGHT
        # The caption takes the colour that reads on its swatch.
        caption = INK if luminance(colour) > 0.6 else WHITE
        pos = (104 * (col - (in_row - 1) / 2), 46 * (rows - 1) - 92 * row)
        children = [] if i else [obj("Text", [comp("Text", text="Purchased")])]
        if labels:
            children.append(text("Name", labels[i], size=(90, 40), pos=(0, 14), font=24, color=caption))
        buttons.append(instance(swatch_prefab(), f"{kind}{i}", [
            comp("RectTransform", anchoredPosition=list(pos)), comp("Image", color=colour),
            comp("Button", onClick=[call(CU, method, i)])], children))
    return obj(f"{kind}Bar", [rect(size=(640, 92 * rows), pos=(0, y))], buttons)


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
    bars = obj("Items", [rect((0.5, 0), (640, 184), (0, 206))], [paints, tyres, spoilers, decals])

    def show_only(bar):
        calls = [call(f"{p}/Items/{b}Bar:ObjectActions", "Hide") for b in ("Color", "Tyre", "Spoiler", "Decal")]
        return calls + [call(f"{p}/Items/{bar}Bar:ObjectActions", "Show")]

    for r in (paints, tyres, spoilers, decals):
        r["components"].append(comp("ObjectActions"))
    tabs = obj("Tabs", [rect((0.5, 0), (680, 64), (0, 336))], [
        button("Paint", "PAINT", [call(CU, "colors"), *show_only("Color")], pos=(-255, 0), size=(160, 60), font=24),
        button("Tyres", "TYRES", [call(CU, "tyres"), *show_only("Tyre")], pos=(-85, 0), size=(160, 60), font=24),
        button("Spoilers", "SPOILERS", [call(CU, "Spoilers"), *show_only("Spoiler")], pos=(85, 0), size=(160, 60),
               font=24),
        button("Decals", "DECALS", [call(CU, "Decals"), *show_only("Decal")], pos=(255, 0), size=(160, 60),
               font=24),
    ])
    def buy(name, method):
        # Beside the button: how many coins the item still lacks (100 whatever the kind).
        short = text("Short", "", pos=(235, 0), size=(220, 40), font=20, color=BAD,
                     extra=[comp("Shortfall", price=100, label=f"{p}/Buy/{name}/Short:Text", format="NEED {0} MORE")])
        return button(name, "BUY 100", [call(CU, method)], size=(220, 72), color=GOOD, label_color=WHITE,
                      active=False, children=[short])

    buys = obj("Buy", [rect((0.5, 0), (680, 80), (0, 62))], [
        buy("BuyColor", "buyColor"), buy("BuyTyres", "buyTyres"), buy("BuySpoiler", "buySpoiler"),
        buy("BuyDecals", "buyDecals")])
    insufficient = panel("InsufficientCash", [
        text("Text", "NOT ENOUGH COINS", size=(560, 70), pos=(0, 60), font=40, color=BAD),
        text("Hint", "Win levels or claim the daily reward", size=(560, 40), pos=(0, 5), font=22, color=MUTED),
        close_button(f"{p}/InsufficientCash", "OK", pos=(0, -80))], size=(640, 300))
    success = panel("Purchased", [
        text("Text", "PURCHASED!", size=(560, 70), pos=(0, 40), font=44, color=GOOD),
        close_button(f"{p}/Purchased", "OK", pos=(0, -70))], size=(640, 280))
    poses = obj("Poses", [], [
        # Each pose aims below the car, so it sits in the upper half, clear of the panel's rows.
        obj("Paint", [], pos=(4.5, 2.6, -5.5), rot=(27, -38, 0)),
        obj("Tyre", [], pos=(3.4, 1.4, -2.6), rot=(24, -55, 0)),
        obj("Spoiler", [], pos=(-3.5, 3.4, -4.5), rot=(36, 35, 0)),
        obj("Decals", [], pos=(0, 7.0, -3.4), rot=(72, 0, 0)),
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
    back = button("Back", "DONE", [call(CU, "backBtn")], anchor=(0, 1), pos=(110, -52), size=(180, 64),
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
    # Each badge and name rides on its car, so it shows only with the car on show.
    for i, (m, v) in enumerate(zip(models, vs)):
        m["children"].append(text("Lock", "LOCKED", anchor=(0.5, 1), size=(280, 34), pos=(0, -148), font=24,
                                  color=BAD, active=False))
        m["children"].append(text("Name", v["name"].upper(), anchor=(0.5, 1), size=(280, 46), pos=(0, -106),
                                  font=34, color=WHITE, extra=[comp("ObjectActions")]))
    # The locked car's price and, under it on the same plate, how much the player still lacks:
    # on the plate it reads, where over the car's bumper it did not.
    price = obj("Price", [rect((0.5, 0), (320, 96), (0, 222)), comp("Image", color=PANEL), comp(
        "VehicleOffer", priceValue=f"{UI}/Price/Value", coinsMark=f"{UI}/Price/Coins", gemsMark=f"{UI}/Price/Gems",
        videoBadge=f"{UI}/Price/Video")], [
        text("Value", "0", size=(170, 56), pos=(-50, 14), font=38, color=ACCENT, align="MiddleRight"),
        text("Coins", "COINS", size=(100, 40), pos=(92, 14), font=20, color=ACCENT, align="MiddleLeft"),
        text("Gems", "GEMS", size=(100, 40), pos=(92, 14), font=20, color=GEM, align="MiddleLeft", active=False),
        text("Video", "FREE WITH A VIDEO", size=(290, 56), pos=(0, 14), font=26, color=GOOD, active=False),
        text("Short", "", size=(296, 30), pos=(0, -28), font=18, color="#FF8A80",
             extra=[comp("Shortfall", garage=True, label=f"{UI}/Price/Short:Text")]),
    ])
    ui = obj("Garage", [full()], [
        text("Title", "GARAGE", anchor=(0.5, 1), size=(300, 60), pos=(0, -46), font=44, color=ACCENT),
        stat_bar("Speed_Bar", -186), stat_bar("Handling_Bar", -218), stat_bar("Acceleration_Bar", -250),
        button("Next", ">", [call(PS, "Next")], anchor=(1, 0.5), pos=(-62, 0), size=(84, 120), font=56,
               color=PANEL_LIGHT, label_color=WHITE),
        button("Prev", "<", [call(PS, "Previous")], anchor=(0, 0.5), pos=(62, 0), size=(84, 120), font=56,
               color=PANEL_LIGHT, label_color=WHITE),
        price,
        button("BuyCoins", "BUY", [call(PS, "buyPlayer")], anchor=(0.5, 0), pos=(0, 120), size=(300, 84), font=40),
        button("BuyGems", "BUY WITH GEMS", [call(PS, "buyPlayer")], anchor=(0.5, 0), pos=(0, 120), size=(300, 84),
               color=GEM, font=30),
        # Through the rewarded video: a skipped one unlocks nothing.
        button("BuyVideo", "WATCH TO UNLOCK", [call(PS, "WatchVideoUnlock")], anchor=(0.5, 0), pos=(0, 120),
               size=(300, 84), color=GOOD, label_color=WHITE, font=30),
        button("Play", "DRIVE", [call(PS, "PlayLevel")], anchor=(1, 0), pos=(-140, 68), size=(240, 96), font=46,
               click=False),  # its handler clicks once the interstitial moment has passed
        button("Customize", "CUSTOMISE", [call(PS, "cutmizationActive")], anchor=(0, 0), pos=(140, 62),
               size=(240, 84), color=PANEL_LIGHT, label_color=WHITE, font=28),
        button("Back", "BACK", [call(PS, "BackBtn")], anchor=(0, 1), pos=(110, -52), size=(180, 64),
               color=PANEL_LIGHT, label_color=WHITE),
    ])
    custom, poses = customization_panel(len(vs))

    def names(action):
        # The customise cameras come close: the car's name would sit on it.
        return [call(f"Showroom/Cars/Car{i}/Name:ObjectActions", action) for i in range(len(vs))]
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
        # The panel always opens on the paint items, whichever tab it was left on.
        onCustomization=[call(f"Canvas/Customization/Items/{b}Bar:ObjectActions", "Hide")
                         for b in ("Tyre", "Spoiler", "Decal")] + [
                            call("Canvas/Customization/Items/ColorBar:ObjectActions", "Show"),
                            call("Canvas/Customization:ObjectActions", "Show"),
                            call(f"{UI}:ObjectActions", "Hide")] + names("Hide"),
        backtoPlayerSelection=[call("Canvas/Customization:ObjectActions", "Hide"),
                               call(f"{UI}:ObjectActions", "Show")] + names("Show"),
        Garage="Showroom", Lock=[f"Showroom/Cars/Car{i}/Lock" for i in range(len(vs))])])
    ui["components"].append(comp("ObjectActions"))
    poses["children"].append(obj("Rest", [], pos=(0, 2.4, -7.5), rot=(12, 0, 0)))
    camera = obj("MainCamera", [comp("Camera", fieldOfView=50, depth=1, clearColor="#1E2230", fitAspect=1.0)], pos=(0, 2.4, -7.5),
                 rot=(12, 0, 0))
    canvas = obj("Canvas", [full()], [ui, custom, wallet(), controller, loading])
    return {"screen": "PlayerSelection", "objects": [camera, showroom, poses, canvas]}
