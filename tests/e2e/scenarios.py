"""The keyboard scenarios. Each case gets a Run (run.clerk at the keyboard, run.env the
demo environment) on a fresh demo environment and checks the outcome in the table files
and PDF files after the program ended."""

import datetime
import os
import re

from app_server import AppServer
from clerk import (Clerk, MEMBER_LOOKUP, PRODUCT_LOOKUP, ERROR_DIALOG, PASSWORD_DIALOG,
                   today_slash)
from demo_env import DemoEnvironment, money, pdf_text
from desktop import Skipped, StepFailed
import print_server
from print_server import PrintServer, page_sizes

SELLER = "山田"          # demo member 00000001
SELLER_CODE = "00000001"
KNOWN_BUYER = "鈴木"     # demo member 00000002
KNOWN_BUYER_CODE = "00000002"
RATE_PERCENT = 5        # the demo rate table's rate in force


def check(condition, message):
    if not condition:
        raise StepFailed(message)


def lines_of_slip(env, seller, date):
    rows = [r for r in env.dump("statements")
            if r["会員名略称"] == seller and r["伝票日付"] == date]
    return {r["明細行番"]: r for r in rows}


def member_by_abbr(env, abbr):
    found = [m for m in env.dump("members") if m["会員名略称"] == abbr]
    check(len(found) == 1, f"expected one member {abbr}, found {len(found)}")
    return found[0]


def check_priced_line(line, product, quantity):
    """A line of a picked product: the master's price, quantity times price, commission."""
    check(line["商品コード"] == product["商品コード"] and line["商品名"] == product["商品名"],
          f"line {line['明細行番']} holds {line['商品名']}, not the picked product")
    price = money(product["単価"])
    check(money(line["単価"]) == price, f"unit price {line['単価']}, expected {price}")
    check(money(line["数量"]) == quantity, f"quantity {line['数量']}, expected {quantity}")
    check(money(line["金額"]) == quantity * price,
          f"amount {line['金額']}, expected {quantity} x {price}")
    commission = round(quantity * price * RATE_PERCENT / 100, 4)
    check(round(money(line["消費税額"]), 4) == commission,
          f"commission {line['消費税額']} of amount {line['金額']}")


def product_by_code(env, code):
    found = [p for p in env.dump("products") if p["商品コード"] == code]
    check(len(found) == 1, f"product {code} not in the product table")
    return found[0]


def open_new_slip(run, seller=SELLER):
    c = run.clerk
    run.step("choose organizer and staff")
    c.choose_organizer_and_staff()
    run.step("open a new slip")
    c.open_slip_entry()
    c.key_header(seller)


def demo_first_day():
    """The demo data's first auction day, two weeks before today."""
    return datetime.date.today() - datetime.timedelta(days=14)


# ---- the day's work ----------------------------------------------------------------

def day_work(run):
    """The day as the README tells it; its steps give the README's screenshots."""
    c, env = run.clerk, run.env
    run.step("log in")
    c.start()
    c.desk.wait_active(PASSWORD_DIALOG, timeout=60)
    run.screenshot("password")
    c.give_password()
    run.step("choose organizer and staff")
    c.choose_organizer_and_staff(before_taking=lambda: run.screenshot("organizer"))
    run.step("open a new slip")
    c.open_slip_entry()
    c.key_header(SELLER)

    run.step("line 1: a product from the product search, a known buyer")
    c.pick_product()
    c.key_line(picked=True, buyer=KNOWN_BUYER)     # the quantity stays 1
    run.step("line 2: a typed product and a new buyer")
    c.key_line(name="古道具", quantity="2", price="15000", buyer="新井")
    run.screenshot("slip-entry")
    run.step("page 2, line 1")
    c.desk.key("Page_Down")
    c.key_line(name="火鉢", quantity="1", price="8000", buyer="田中")
    run.step("save the slip")
    c.save_slip()

    run.step("reopen the slip and change the unit price of line 2")
    c.desk.key("Return", "Return", "Return")   # date, slip number (the saved one), F08
    c.desk.key("Down", "Return", "Return", "ctrl+a")
    c.desk.type("16000")
    c.desk.key("Return", "Return", "Return")
    c.save_slip()
    c.desk.key("F12")

    run.step("print the seller's statement to the PDF printer")
    c.choose_pdf_printer()
    c.menu("alt+f")
    c.desk.key("Return")
    c.desk.type(SELLER)
    c.desk.key("Return", "Return")              # the member, then F08 searches
    run.screenshot("statement-list")
    c.desk.key("F5")
    env.wait_pdf_files(1)
    c.answer("Return", "PDFファイルを1件作成しました。 and its folder")
    c.desk.key("F12")

    run.step("add a member in the member master")
    c.menu("alt+c")
    c.desk.type("青木商店")
    c.desk.key("Return", "Return", "Return")   # name, short name (copied), 明細ｾｯﾄ
    c.commit_master()
    c.desk.key("F12")

    run.step("exit with Ctrl+Z")
    c.exit()

    run.step("check the table files")
    today = today_slash()
    lines = lines_of_slip(env, SELLER, today)
    check(sorted(lines) == ["101", "102", "201"], f"slip lines {sorted(lines)}")
    numbers = {line["伝票番号"] for line in lines.values()}
    check(len(numbers) == 1 and len(numbers.pop()) == 6, "the lines share one slip number")
    staff = sorted(env.dump("staff"), key=lambda s: s["担当者コード"])[0]
    for line in lines.values():
        check(line["主催名"] == env.ORGANIZER and line["担当者コード"] == staff["担当者コード"]
              and line["会員コード"] == SELLER_CODE and line["明細区分"] == "K",
              f"line {line['明細行番']} is not stamped with organizer, staff and seller")
    first = lines["101"]
    check_priced_line(first, product_by_code(env, first["商品コード"]), 1)
    check(first["売買先略称"] == KNOWN_BUYER and first["売買先コード"] == KNOWN_BUYER_CODE,
          f"line 101 buyer {first['売買先略称']} {first['売買先コード']}")
    second = lines["102"]
    new_buyer = member_by_abbr(env, "新井")
    check(second["商品名"] == "古道具" and money(second["数量"]) == 2
          and money(second["単価"]) == 16000 and money(second["金額"]) == 32000,
          f"line 102 after the change: {second}")
    check(second["売買先コード"] == new_buyer["会員コード"] and new_buyer["会員名"] == "新井",
          "the new buyer was not registered with the line's code")
    third = lines["201"]
    check(third["商品名"] == "火鉢" and money(third["金額"]) == 8000
          and third["売買先略称"] == "田中", f"line 201: {third}")
    added = member_by_abbr(env, "青木商店")
    check(added["会員名"] == "青木商店", "the member added in the member master")

    run.step("check the statement PDF")
    texts = [pdf_text(f) for f in env.pdf_files()]
    check(len(texts) == 1, f"{len(texts)} PDF files, expected the one statement")
    text = texts[0]
    total = sum(money(line["金額"]) for line in lines.values())
    for expected in ("交換会計算書", env.ORGANIZER, SELLER, "古道具", "火鉢", first["商品名"],
                     "32,000", f"{total:,.0f}"):
        check(expected in text, f'the statement lacks "{expected}"')


# ---- picking from the lookups, then typing over what they filled -----------------

def quantity_after_product_pick(run):
    """The quantity "1" of a picked product and the date after a member lookup are
    selected, so what is typed replaces them."""
    c, env = run.clerk, run.env
    day = datetime.date.today() - datetime.timedelta(days=3)
    run.step("log in")
    c.log_in()
    run.step("choose organizer and staff")
    c.choose_organizer_and_staff()
    run.step("seller from the member lookup, a typed date, a new slip")
    c.open_slip_entry()
    c.desk.key("Return")                     # an empty seller opens the member lookup
    c.desk.wait_active(MEMBER_LOOKUP)
    c.desk.key("Return")                     # the first member: 山田
    c.wait_main()
    c.desk.type(day.strftime("%Y%m%d"))
    c.desk.key("Return", "Return", "Return")
    run.step("pick a product and type its quantity")
    c.pick_product()
    c.key_line(picked=True, quantity="3", buyer=KNOWN_BUYER)
    run.step("save the slip")
    c.save_slip()
    c.desk.key("F12")
    run.step("exit with Ctrl+Z")
    c.exit()

    run.step("check the slip")
    lines = lines_of_slip(env, SELLER, day.strftime("%Y/%m/%d"))
    check(sorted(lines) == ["101"], f"slip lines on {day}: {sorted(lines)}")
    check_priced_line(lines["101"], product_by_code(env, lines["101"]["商品コード"]), 3)


# ---- Enter on an emptied cell ------------------------------------------------------

def empty_cell_enter(run):
    """Emptying a product name or a buyer and pressing Enter takes the empty text before
    the lookup opens: left without a choice, the product line is gone and the buyer
    stays empty."""
    c, env = run.clerk, run.env
    day = demo_first_day()
    before = lines_of_slip(env, SELLER, day.strftime("%Y/%m/%d"))
    check(sorted(before) == ["101", "102", "103"], f"demo slip lines {sorted(before)}")
    run.step("log in")
    c.log_in()
    run.step("choose organizer and staff")
    c.choose_organizer_and_staff()
    run.step("open the seller's stored slip")
    c.open_slip_entry()
    c.key_header(SELLER, day.strftime("%Y%m%d"))
    run.step("empty the buyer of line 1, Enter: the member lookup, left by F12")
    c.desk.key("Return", "Return", "Return", "Return", "ctrl+a", "BackSpace", "Return")
    c.desk.wait_active(MEMBER_LOOKUP)
    c.desk.key("F12")
    c.wait_main()
    run.step("empty the product name of line 2, Enter: the product search, left by F12")
    c.desk.key("ctrl+a", "BackSpace", "Return")
    c.desk.wait_active(PRODUCT_LOOKUP)
    c.desk.key("F12")
    c.wait_main()
    run.step("F11: the page check misses the buyer of line 1")
    c.desk.key("F11")
    c.answer("Return", "売買先名を入力してください。", title=ERROR_DIALOG)
    c.wait_main()
    run.step("key the buyer of line 1 and save")
    c.desk.type(KNOWN_BUYER)
    c.save_slip()
    c.desk.key("F12")
    run.step("exit with Ctrl+Z")
    c.exit()

    run.step("check the slip")
    after = lines_of_slip(env, SELLER, day.strftime("%Y/%m/%d"))
    check(sorted(after) == ["101", "103"], f"slip lines after the save: {sorted(after)}")
    first = after["101"]
    check(first["売買先略称"] == KNOWN_BUYER and first["売買先コード"] == KNOWN_BUYER_CODE,
          f"line 101 buyer {first['売買先略称']} {first['売買先コード']}")
    for column in ("商品名", "数量", "単価", "金額"):
        check(first[column] == before["101"][column], f"line 101 {column} changed")
    check(after["103"]["商品名"] == before["103"]["商品名"], "line 103 changed")


# ---- data maintenance --------------------------------------------------------------

def data_maintenance_focus(run):
    """After a delete the focus stays on the button pressed and F12 leaves."""
    c, env = run.clerk, run.env
    members = len(env.dump("members"))
    staff = len(env.dump("staff"))
    check(members > 0 and staff > 0 and env.dump("products"), "demo tables are filled")
    run.step("log in")
    c.log_in()
    run.step("data maintenance: 商品マスタ削除 by keyboard")
    c.menu("alt+g")
    # The screen opens on F12; Tab goes round to the delete buttons, 商品マスタ削除 third.
    c.desk.key("Tab", "Tab", "Tab", "Return")
    run.step("Enter again on the same button, then F12")
    c.desk.key("Return", "F12")
    run.step("exit with Ctrl+Z (refused while a screen is open)")
    c.exit()

    run.step("check the tables")
    check(env.dump("products") == [], "the product table was not emptied")
    check(len(env.dump("members")) == members, "the member table lost rows")
    check(len(env.dump("staff")) == staff, "the staff table lost rows")
    check(env.dump("statements") and env.dump("rates") and env.dump("numbering"),
          "another table was emptied")


# ---- leaving list grids by Tab -----------------------------------------------------

def grid_tab_leaves(run):
    """Shift+Tab leaves the product lookup's list for its sort buttons and search box, and
    the member master's list for its buttons."""
    c, env = run.clerk, run.env
    run.step("log in")
    c.log_in()
    open_new_slip(run)
    run.step("line 1: Shift+Tab twice to the search box, narrow to 屏風, choose")
    c.desk.key("Return")
    c.desk.wait_active(PRODUCT_LOOKUP)
    c.desk.key("shift+Tab", "shift+Tab")
    c.desk.type("屏風")
    c.desk.key("Return", "Return")
    c.wait_main()
    c.key_line(picked=True, buyer=KNOWN_BUYER)
    run.step("line 2: clear the search box, Tab to the sort buttons, 商品コード順, the first")
    c.desk.key("Return")
    c.desk.wait_active(PRODUCT_LOOKUP)
    # The search box is empty again at each opening (clearing it changes nothing); the
    # sort buttons are one Tab stop after it, entered on the checked one (読み方順 here);
    # Right moves to 商品コード順 and Space takes it, which moves on to the list.
    c.desk.key("shift+Tab", "shift+Tab", "ctrl+a", "BackSpace", "Tab", "Right", "space",
               "ctrl+Home", "Return")
    c.wait_main()
    c.key_line(picked=True, buyer=KNOWN_BUYER)
    run.step("save the slip")
    c.save_slip()
    c.desk.key("F12")
    run.step("member master: from the list, Shift+Tab to 明細削除 for the 8th member")
    c.menu("alt+c")
    # The screen opens on the name; after the short name and three buttons comes the list.
    c.desk.key(*["Tab"] * 5, *["Down"] * 7, "shift+Tab", "Return")
    c.commit_master()
    c.desk.key("F12")
    run.step("exit with Ctrl+Z")
    c.exit()

    run.step("check the member table")
    codes = [m["会員コード"] for m in env.dump("members") if m["レコード削除フラグ"] != "1"]
    check("00000008" not in codes and len(codes) == 29, f"members left: {codes}")
    run.step("check the slip")
    lines = lines_of_slip(env, SELLER, today_slash())
    check(sorted(lines) == ["101", "102"], f"slip lines {sorted(lines)}")
    products = env.dump("products")
    screen = next(p for p in products if p["商品名"] == "屏風")
    check_priced_line(lines["101"], screen, 1)
    first_code = min(p["商品コード"] for p in products
                     if p["会員名略称"] in ("", SELLER))
    check_priced_line(lines["102"], product_by_code(env, first_code), 1)


# ---- batches on the PDF printer ----------------------------------------------------

def pdf_batch_files(run):
    """F08 on the PDF printer writes one file per slip and per member statement, and
    the screen then says what it wrote."""
    c, env = run.clerk, run.env
    statements = env.dump("statements")
    slips = {r["伝票番号"] for r in statements}
    members = {r["会員名略称"] for r in statements} | {r["売買先略称"] for r in statements}
    members.discard("")
    run.step("log in")
    c.log_in()
    run.step("choose organizer and staff, and the PDF printer")
    c.choose_organizer_and_staff()
    c.choose_pdf_printer()
    run.step("print conditions: all slips of the period, without questions")
    c.menu("alt+h")
    c.desk.key("F5", "F8")
    c.answer("n", "確認メッセージを表示しますか？")
    c.answer("Return", "the files written and their folder")
    slip_files = env.pdf_files()
    run.step("print conditions: all member statements of the period")
    c.desk.key("F6", "F8")
    c.answer("n", "確認メッセージを表示しますか？")
    c.answer("Return", "the files written and their folder")
    statement_files = [f for f in env.pdf_files() if f not in slip_files]
    c.desk.key("F12")
    run.step("exit with Ctrl+Z")
    c.exit()

    run.step("check the slip files")
    check(len(slip_files) == len(slips), f"{len(slip_files)} slip files for {len(slips)} slips")
    printed = [set(re.findall(r"伝票番号\s+(\d{6})", pdf_text(f))) for f in slip_files]
    check(all(len(numbers) == 1 for numbers in printed), f"slips per file: {printed}")
    check(set().union(*printed) == slips, f"slips printed {printed}, stored {sorted(slips)}")
    run.step("check the statement files")
    printed = [set(re.findall(r"会員名\s+(\S+?)\s*様", pdf_text(f))) for f in statement_files]
    check(all(len(names) == 1 for names in printed), f"members per file: {printed}")
    check(set().union(*printed) == members,
          f"statements printed for {sorted(set().union(*printed))}, expected {sorted(members)}")


# ---- killed in the middle of the day ------------------------------------------------

def pending_updates(env):
    """The number of journal records not yet in the table files, from `krbtool check`."""
    report = env.check_data()
    journal = [line for line in report.splitlines() if line.startswith("KRB.JNL:")]
    check(len(journal) == 1, f"no journal line in krbtool check:\n{report}")
    found = re.search(r"PENDING 未反映の更新 (\d+) 件", journal[0])
    if found:
        return int(found.group(1))
    check(" OK " in journal[0] or journal[0].endswith("なし"), f"journal: {journal[0]}")
    return 0


def killed_mid_day(run):
    """A slip saved by F11 survives a kill -9: the table files do not have it yet, the
    journal does, and the next start restores it, says so once, and Ctrl+Z writes it."""
    c, env = run.clerk, run.env
    today = today_slash()
    check(not lines_of_slip(env, SELLER, today), "the demo data has a slip of today")
    run.step("log in")
    c.log_in()
    open_new_slip(run)
    run.step("key two lines and save the slip")
    c.key_line(name="古道具", quantity="2", price="15000", buyer=KNOWN_BUYER)
    c.key_line(name="火鉢", quantity="1", price="8000", buyer=KNOWN_BUYER)
    c.save_slip()

    run.step("kill -9 the program")
    c.kill()
    check(c.proc.returncode == -9, f"the program ended with {c.proc.returncode}, not by kill")
    run.step("krbtool check: the journal holds the slip, the table file not yet")
    pending = pending_updates(env)
    check(pending >= 1, "no pending journal records after the save")
    check(not lines_of_slip(env, SELLER, today), "the table file has the slip before a restart")

    run.step("start again: the restore is told before the password")
    c.start()
    c.answer("Return", f"ジャーナル（KRB.JNL）から {pending} 件の更新を復元しました。")
    c.give_password()
    run.step("exit with Ctrl+Z")
    c.exit()

    run.step("check the slip and the journal")
    lines = lines_of_slip(env, SELLER, today)
    check(sorted(lines) == ["101", "102"], f"slip lines after the restore: {sorted(lines)}")
    for row, (name, quantity, price) in (("101", ("古道具", 2, 15000)),
                                         ("102", ("火鉢", 1, 8000))):
        line = lines[row]
        check(line["商品名"] == name and money(line["数量"]) == quantity
              and money(line["単価"]) == price and money(line["金額"]) == quantity * price
              and line["売買先コード"] == KNOWN_BUYER_CODE, f"line {row}: {line}")
    check(pending_updates(env) == 0, "the journal still has pending records after Ctrl+Z")


# ---- two PCs on one server ----------------------------------------------------------

def server_mode(run):
    """Two PCs in the server mode on one karuneda-server: a slip saved on the first is
    opened and extended on the second, started while the first still runs. With the
    server killed the second's next request says the connection is lost; with the server
    started again its next request works. Every line ends up in the server's tables."""
    c, env = run.clerk, run.env
    secret = "交換会-shared-secret"
    server = AppServer(env, os.path.join(env.root, "server"))
    second = DemoEnvironment(env.build_dir, env.root + "-second")
    second.create()
    for pc in (env, second):
        pc.write_ini(server=server.address)
    secret_line = env.make_secret(secret)
    second.add_line("APPSVR", secret_line)
    server.configure(secret_line)
    other = Clerk(c.desk, second, run.log)
    try:
        run.step("start the server on the first PC's demo folder")
        server.start()
        run.step("first PC: log in, key and save a slip")
        c.log_in()
        open_new_slip(run)
        c.key_line(name="古道具", quantity="2", price="15000", buyer=KNOWN_BUYER)
        c.save_slip()

        run.step("second PC: log in while the first runs, open the slip, add a line")
        other.log_in()
        other.choose_organizer_and_staff()
        other.open_slip_entry()
        other.key_header(SELLER)                 # the first PC's slip is the one listed
        other.desk.key("Down")                   # line 2
        other.key_line(name="火鉢", quantity="1", price="8000", buyer=KNOWN_BUYER)
        other.save_slip()

        run.step("server killed: the next request says the connection is lost")
        server.kill()
        other.desk.key("Return")                 # from the date: the slip-number list
        other.answer("Return", "サーバーとのセッションが切断されました。再実行して下さい。")

        run.step("server started again: the next request works")
        server.start()
        other.desk.key("F12")
        other.open_slip_entry()
        other.key_header(SELLER)
        other.desk.key("Down", "Down")           # line 3
        other.key_line(name="屏風", quantity="1", price="50000", buyer=KNOWN_BUYER)
        other.save_slip()
        other.desk.key("F12")
        other.exit()
        run.step("stop the server: it saves the tables")
        server.stop()
    finally:
        other.kill()
        server.kill()

    run.step("check the slip in the server's tables")
    lines = lines_of_slip(env, SELLER, today_slash())
    check(sorted(lines) == ["101", "102", "103"], f"slip lines {sorted(lines)}")
    numbers = {line["伝票番号"] for line in lines.values()}
    check(len(numbers) == 1, f"the lines of both PCs are not one slip: {sorted(numbers)}")
    names = [lines[row]["商品名"] for row in sorted(lines)]
    check(names == ["古道具", "火鉢", "屏風"], f"slip lines {names}")
    check(not lines_of_slip(second, SELLER, today_slash()),
          "the second PC wrote the slip into its own table folder")


# ---- a small display ------------------------------------------------------------------

SMALL_DISPLAY = {"size": (1366, 768), "taskbar": 68}   # 700 pixels left for the program
SLIP_KEYS = ["btnEscape", "btnCancel", "btnKousin", "btnModoru"]
SLIP_TOTALS = ["dedSouBukin", "dedSouGokei"]
LIST_KEYS = ["btnEscape", "btnDempyo", "btnCancel", "btnModoru"]


def check_in_view(place, names):
    """The focused control and the controls named are wholly visible on the screen in
    front, inside the display's work area (above the taskbar)."""
    x, y, width, height = place["work_area"]
    check(place["window"][1] + place["window"][3] <= y + height,
          f"the main window {place['window']} reaches below the work area {place['work_area']}")
    controls = [place["focus"]] + [place["widgets"].get(name, {"name": name}) for name in names]
    for control in controls:
        rect, visible = control.get("rect"), control.get("visible")
        check(rect is not None, f"{control['name']} is not on the screen {place['screen']}")
        check(visible == rect, f"{control['name']} at {rect} is cut to {visible}")
        check(x <= rect[0] and rect[0] + rect[2] <= x + width and y <= rect[1]
              and rect[1] + rect[3] <= y + height,
              f"{control['name']} at {rect} lies outside the work area {place['work_area']}")


def small_display(run):
    """On a 1366 x 768 display whose taskbar leaves the program 700 pixels, the slip entry
    keeps the cell keyed on the last row of the page, both slip totals and its key row in
    view, and the statement list its key row; the keys work from there."""
    c, env = run.clerk, run.env
    env.watch_layout(SLIP_KEYS + SLIP_TOTALS + LIST_KEYS)
    run.step("log in")
    c.log_in()
    open_new_slip(run)
    run.step("line 1, then Up twice to the last row of the page and key a line there")
    c.key_line(name="古道具", quantity="2", price="15000", buyer=KNOWN_BUYER)
    c.desk.key("Up", "Up")
    check_in_view(env.layout_at("dedSyohinName25"), SLIP_KEYS + SLIP_TOTALS)
    c.desk.type("火鉢")
    c.desk.key("Return")
    c.desk.type("3")
    c.desk.key("Return")
    c.desk.type("8000")
    c.desk.key("Return", "Return")
    c.desk.type(KNOWN_BUYER)
    place = env.layout_at("dedUriCode25")
    check(place["work_area"] == [0, 0, 1366, 700], f"work area {place['work_area']}")
    check_in_view(place, SLIP_KEYS + SLIP_TOTALS)
    run.keep_screenshot("slip-entry-1366x768")
    run.step("save the slip with F11 from the last row")
    c.desk.key("Return")                  # the buyer is taken; back to the product name
    c.save_slip()
    c.desk.key("F12")

    run.step("statement list: the seller's statement of today")
    c.menu("alt+f")
    c.desk.key("Return")
    c.desk.type(SELLER)
    c.desk.key("Return", "Return")        # the member, then F08 searches
    check_in_view(env.layout_at("dgrDTL"), LIST_KEYS)
    run.keep_screenshot("statement-list-1366x768")
    c.desk.key("F12")
    run.step("exit with Ctrl+Z")
    c.exit()

    run.step("check the slip")
    lines = lines_of_slip(env, SELLER, today_slash())
    check(sorted(lines) == ["101", "125"], f"slip lines {sorted(lines)}")
    last = lines["125"]
    check(last["商品名"] == "火鉢" and money(last["数量"]) == 3 and money(last["金額"]) == 24000
          and last["売買先コード"] == KNOWN_BUYER_CODE, f"line 125: {last}")


# ---- a printer of the print system -----------------------------------------------

QUEUE = "Office-PDF"
A4_POINTS = (595, 842)


def check_a4_portrait(path):
    sizes = page_sizes(path)
    check(sizes and all(abs(w - A4_POINTS[0]) < 1.5 and abs(h - A4_POINTS[1]) < 1.5
                        for w, h in sizes),
          f"{os.path.basename(path)}: pages of {sizes} points, expected A4 portrait")


def show_printer_list(run):
    """With screenshots on, the printer list opened, taken and closed again."""
    if run.screenshots_wanted():
        run.clerk.desk.key("alt+Down")
        run.screenshot("printer-selection")
        run.clerk.desk.key("Escape")


def system_printer(run):
    """A CUPS queue set up for Letter paper in landscape, on a driver with printer margins,
    is listed in printer selection before the PDF printer; chosen there, it prints a
    member's statement and a daily summary in printer mode, both on A4 portrait as the
    reports ask."""
    c, env = run.clerk, run.env
    if os.geteuid() != 0:
        raise Skipped("cups-pdf prints only for a print server run by root")
    missing = print_server.missing_tools()
    check(not missing, f"missing {', '.join(missing)} (scripts/setup installs them)")
    server = PrintServer(env.root)
    try:
        run.step("start a print server with a cups-pdf queue for Letter, landscape")
        server.start()
        server.add_pdf_queue(QUEUE, ["PageSize=Letter", "orientation-requested-default=4"])
        env.print_server = server.socket
        run.step("log in, choose organizer and staff")
        c.log_in()
        c.choose_organizer_and_staff()
        run.step("printer selection: printer mode, the queue (listed first)")
        c.choose_printer("Home", before_leaving=lambda: show_printer_list(run))
        run.step("print conditions: search the statements, F09 prints the first member's")
        c.menu("alt+h")
        c.desk.key("F6")
        run.screenshot("print-conditions")
        c.desk.key("F9")
        server.wait_printed(1)
        run.step("search again, Shift+Tab onto F07 from the list, F09: the daily summary")
        c.desk.key("F6", "shift+Tab", "F9")
        server.wait_printed(2)
        c.desk.key("F12")
        run.step("exit with Ctrl+Z")
        c.exit()
    finally:
        server.stop()

    run.step("check the printed files")
    printed = server.printed()
    check(len(printed) == 2, f"{len(printed)} printed files, expected 2")
    check(not env.pdf_files(), "the PDF printer wrote files although the queue was chosen")
    for path in printed:
        check_a4_portrait(path)
    statement, summary = (pdf_text(path) for path in printed)
    for expected in ("交換会計算書", env.ORGANIZER, "荷主への差引支払金額", "(マイナスは受け取り)"):
        check(expected in statement, f'the printed statement lacks "{expected}"')
    # The statement list holds a row per member and day, by day and then by the short
    # name's Shift_JIS bytes; F09 printed its first row.
    first = min(((r["伝票日付"], name) for r in env.dump("statements")
                 for name in (r["会員名略称"], r["売買先略称"]) if name),
                key=lambda row: (row[0], row[1].encode("cp932")))[1]
    member = re.search(r"会員名\s+(\S+?)\s*様", statement)
    check(member and member.group(1) == first,
          f"the statement is for {member and member.group(1)}, expected {first}")
    for expected in ("交換会計算書", env.ORGANIZER, "売上総合計", "買上総合計",
                     "荷主への差引総支払金額", first):
        check(expected in summary, f'the printed daily summary lacks "{expected}"')
    check("様" not in summary, "the second print is a statement, not the daily summary")


CASES = {
    "day_work": day_work,
    "quantity_after_product_pick": quantity_after_product_pick,
    "empty_cell_enter": empty_cell_enter,
    "data_maintenance_focus": data_maintenance_focus,
    "grid_tab_leaves": grid_tab_leaves,
    "pdf_batch_files": pdf_batch_files,
    "killed_mid_day": killed_mid_day,
    "server_mode": server_mode,
    "system_printer": system_printer,
    "small_display": small_display,
}

# The display of cases that do not run on the default one: case -> Desktop arguments.
DESKTOPS = {
    "small_display": SMALL_DISPLAY,
}

# Cases whose fix has not landed yet: case -> the missing fix.
AWAITING_FIX = {
}
