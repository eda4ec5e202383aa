"""The program as a clerk uses it: started on a demo environment, driven by keys only.

Screens inside the main window are not windows of their own, so a step knows where it is
by the dialogs and message boxes the program opens (their titles), by what the next key
does, and in the end by the table files."""

import os
import subprocess
import time

from desktop import StepFailed, poll

MAIN_TITLE = "カルネダ   Version 02.05.01.005"
MESSAGE_TITLE = "カルネダ"             # message boxes without a title of their own
ERROR_DIALOG = "メッセージウインドウ"   # the error list of input checks
PASSWORD_DIALOG = "パスワードダイアログ"
MEMBER_LOOKUP = "会員名照会"
PRODUCT_LOOKUP = "商品マスタ照会"


class Clerk:
    def __init__(self, desktop, env, log):
        self.desk = desktop
        self.env = env
        self.log = log
        self.proc = None

    # ---- start and end ----

    def start(self):
        out = open(os.path.join(self.env.root, "karuneda.log"), "wb")
        self.proc = subprocess.Popen([self.env.executable],
                                     env=self.desk.env(self.env.program_env()),
                                     stdout=out, stderr=subprocess.STDOUT)

    def log_in(self):
        self.start()
        self.give_password()

    def give_password(self):
        """The password dialog of a started program, then the main window."""
        self.desk.wait_active(PASSWORD_DIALOG, timeout=60)
        self.desk.type(self.env.PASSWORD)
        self.desk.key("Return")
        self.wait_main()

    def wait_main(self, timeout=30):
        """Waits until the main window has the keyboard again (no dialog in front)."""
        self.desk.wait_active(MAIN_TITLE, timeout)

    def exit(self):
        """Ctrl+Z: the program saves every table and ends."""
        self.desk.key("ctrl+z")

        def ended():
            if self.proc.poll() is not None:
                return True
            title = self.desk.active_title()
            if title and title != MAIN_TITLE:
                raise StepFailed(f'Ctrl+Z did not end the program: "{title}" came up')
            return False

        poll(ended, 60, "the program to end")
        if self.proc.returncode != 0:
            raise StepFailed(f"the program ended with code {self.proc.returncode}")

    def kill(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()

    # ---- dialogs and messages ----

    def answer(self, key, says, title=MESSAGE_TITLE):
        """Waits for the message box (or dialog) titled so, then answers it with key. says
        names the message for the log: a box's text cannot be read from outside."""
        self.desk.wait_active(title)
        box = self.desk.active_id()
        self.log(f'{title}: "{says}" -> {key}')
        self.desk.key(key)
        self.desk.wait_gone(box)

    # ---- menu ----

    def menu(self, key):
        """A main-menu shortcut (alt+i, alt+s, ...) with the main window in front."""
        self.wait_main()
        self.desk.key(key)

    # ---- organizer and staff ----

    def choose_organizer_and_staff(self, before_taking=None):
        """Alt+S: the demo organizer (the first entry) and the first staff member, F09.
        before_taking(), when given, runs before F09."""
        self.menu("alt+s")
        # The organizer list stands on its blank last entry when nothing was chosen yet.
        self.desk.key("Home", "Return", "Return", "Home")
        if before_taking:
            before_taking()
        self.desk.key("F9")

    # ---- slip entry ----

    def open_slip_entry(self):
        self.menu("alt+i")

    def key_header(self, seller, date=None):
        """Seller, date (today when None) and the first slip number of the list; F08."""
        self.desk.type(seller)
        self.desk.key("Return")
        if date:
            self.desk.key("ctrl+a")
            self.desk.type(date)
        self.desk.key("Return", "Return", "Return")

    def pick_product(self, *keys):
        """Enter on an empty product name opens the product search; keys choose (Enter:
        the row it opens on)."""
        self.desk.key("Return")
        self.desk.wait_active(PRODUCT_LOOKUP)
        self.desk.key(*(keys or ("Return",)))
        self.wait_main()

    def key_line(self, name=None, quantity=None, price=None, buyer=None, picked=False):
        """Keys one line: from its product name on, or from the quantity when the product
        was just picked. A value None leaves the cell as it is; Enter moves to the next
        cell, and from the buyer to the next line."""
        cells = (quantity, price) if picked else (name, quantity, price)
        for value in cells:
            if value is not None:
                self.desk.type(value)
            self.desk.key("Return")
        self.desk.key("Return")           # the amount follows from quantity and price
        if buyer is not None:
            self.desk.type(buyer)
        self.desk.key("Return")

    def save_slip(self):
        """F11, answered Yes; the program confirms the save."""
        self.desk.key("F11")
        self.answer("y", "売上明細データが変更されました。更新します、宜しいですか？")
        self.answer("Return", "正常に更新されました。")
        self.wait_main()

    def commit_master(self):
        """F11 on a master screen, answered Yes; the program confirms the commit."""
        self.desk.key("F11")
        self.answer("y", "変更します。よろしいですか？")
        self.answer("Return", "正常に更新されました。")
        self.wait_main()

    # ---- printer ----

    def choose_pdf_printer(self):
        """Alt+L: print to the printer (the second mode), the printer "Acrobat PDFWriter"
        (the only one on a machine without printers), F12."""
        self.choose_printer("Down")

    def choose_printer(self, key, before_leaving=None):
        """Alt+L: print to the printer (the second mode), key in the printer list picks
        the printer (Home: the first, Down: the next), F12. before_leaving(), when given,
        runs before F12."""
        self.menu("alt+l")
        self.desk.key("Down", "Tab", key)
        if before_leaving:
            before_leaving()
        self.desk.key("F12")


def today_slash():
    return time.strftime("%Y/%m/%d")
