"""The keyboard scenarios. Each case gets a Run (run.clerk at the keyboard, run.env the
demo environment) on a fresh demo environment and checks the outcome in the table files
and PDF files after the program ended."""

from clerk import today_slash
from demo_env import money, pdf_text
from desktop import StepFailed

SELLER = "山田"          # demo member 00000001
SELLER_CODE = "00000001"
KNOWN_BUYER = "鈴木"     # demo member 00000002
KNOWN_BUYER_CODE = "00000002"
RATE = 0.05             # the demo rate table's rate in force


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
    check(money(line["消費税額"]) == quantity * price * RATE,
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


# ---- the day's work ----------------------------------------------------------------

def day_work(run):
    c, env = run.clerk, run.env
    run.step("log in")
    c.log_in()
    open_new_slip(run)

    run.step("line 1: a product from the product search, a known buyer")
    c.pick_product()
    c.key_line(picked=True, buyer=KNOWN_BUYER)     # the quantity stays 1
    run.step("line 2: a typed product and a new buyer")
    c.key_line(name="古道具", quantity="2", price="15000", buyer="新井")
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
    c.desk.key("F5")
    env.wait_pdf_files(1)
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


CASES = {
    "day_work": day_work,
}

# Cases whose fix has not landed yet: case -> the missing fix.
AWAITING_FIX = {
}
