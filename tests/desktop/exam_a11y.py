"""A screen-reader user's examination, checked from outside the program: the log-in with the password
never readable, the setup's choices, a short timed examination (question text present and announced on
moving, options as radio buttons with their checked state, the time moving), the jump sheet, the submit
dialogs, the results and the review opened from them. Every shown control must have a name, and every
page and dialog too."""

import re
import time

from desktop import (CONTROL_ROLES, Events, Role, State, center, check, click, describe, fail, find_all,
                     find_app, find_one, focused, has, key, name, pump, role, run, step, text_of, type_text,
                     wait_for, xdotool)

PHONE = "08030000001"
PASSWORD = "practice123"


def all_named(app, settle=5.0):
    """Every shown control, page and dialog has a name. A page that has just come in may still be building
    its items (for a moment they have neither role nor name): the tree is read again until it holds, or
    `settle` seconds have passed."""
    end = time.monotonic() + settle
    while True:
        pump()
        unnamed = [describe(a) for a in find_all(app, CONTROL_ROLES | {Role.DIALOG, Role.PAGE_TAB})
                   if not name(a).strip()]
        if not unnamed or time.monotonic() > end:
            break
        time.sleep(0.2)
    check(not unnamed, "shown without a name: " + ", ".join(unnamed))


def page_named(app, title, timeout=15.0):
    return find_one(app, f"the page {title!r}", {Role.PAGE_TAB, Role.PANEL}, title, timeout)


def button(app, label, timeout=10.0):
    return find_one(app, f"the button {label!r}", {Role.PUSH_BUTTON}, label, timeout)


def timer_seconds(app):
    """The time the timer names ("Time left: 119 minutes 57 seconds"), in seconds."""
    t = find_one(app, "the timer", None, lambda n: n.startswith("Time left: "))
    m = re.fullmatch(r"Time left: (?:(\d+) minutes?)? ?(?:(\d+) seconds?)?", name(t))
    check(m, f"the timer's name {name(t)!r}")
    return int(m.group(1) or 0) * 60 + int(m.group(2) or 0)


def question(app):
    """The question's node: static text named "Question N of M: <text>"."""
    return find_one(app, "the question text", {Role.STATIC, Role.LABEL, Role.PARAGRAPH},
                    lambda n: n.startswith("Question ") and ": " in n and len(n.split(": ", 1)[1]) > 3)


def options(app):
    return find_all(app, {Role.RADIO_BUTTON}, lambda n: n.startswith("Option "))


def scenario():
    app = find_app()

    step("the welcome page")
    log_in = button(app, "Log in", timeout=40)
    page_named(app, "Welcome")
    all_named(app)
    click(log_in)

    step("the log-in page: the password is masked for everyone on the bus")
    page_named(app, "Log in")
    all_named(app)
    phone = find_one(app, "the phone number field", {Role.TEXT, Role.ENTRY}, "Phone number")
    password = find_one(app, "the password field", {Role.PASSWORD_TEXT}, "Password")
    click(phone)
    type_text(PHONE)
    wait_for("the phone number typed", lambda: text_of(phone) == PHONE)
    texts = Events("object:text-changed", "object:property-change:accessible-name",
                   "object:property-change:accessible-description", "object:text-caret-moved")
    click(password)
    type_text(PASSWORD)
    pump(0.5)
    shown = text_of(password)
    check(shown is not None and len(shown) == len(PASSWORD) and PASSWORD[0] not in shown
          and set(shown) == {shown[0]}, f"the password field's text reads {shown!r}")
    check(role(password) == Role.PASSWORD_TEXT, f"the password field is {describe(password)}")
    leaked = [e for e in texts.seen if any(isinstance(v, str) and ("practice" in v or "123" in v) for v in e)]
    check(not leaked, f"the typed password went out in events: {leaked}")
    texts.close()
    key("Return")

    step("the home page")
    start = find_one(app, "Start Practice", {Role.PUSH_BUTTON}, "Start Practice", timeout=20)
    page_named(app, "Home")
    all_named(app)
    click(start)

    step("the setup page: modes and sources are single choices")
    page_named(app, "Start Practice")
    timed = find_one(app, "the timed mode", {Role.RADIO_BUTTON}, lambda n: n.lower().startswith("timed"), 20)
    sources = find_all(app, {Role.RADIO_BUTTON}, lambda n: n in ("Past questions", "Practice set"))
    check(len(sources) == 2, "the question sources are not two radio buttons: "
          + ", ".join(describe(a) for a in find_all(app, CONTROL_ROLES)))
    check(not find_all(app, {Role.CHECK_BOX, Role.TOGGLE_BUTTON}), "check boxes on the setup page: "
          + ", ".join(describe(a) for a in find_all(app, {Role.CHECK_BOX, Role.TOGGLE_BUTTON})))
    all_named(app)
    click(timed)
    wait_for("the timed mode checked", lambda: has(timed, State.CHECKED))
    others = [a for a in find_all(app, {Role.RADIO_BUTTON}) if a != timed and has(a, State.CHECKED)
              and name(a) not in ("Past questions", "Practice set")]
    check(not others, "another mode is still checked: " + ", ".join(describe(a) for a in others))
    click(button(app, "Start practice"))

    step("the examination: the question, its options, the time")
    first = question(app)
    first_text = name(first)
    opts = wait_for("the options as radio buttons", lambda: options(app) if len(options(app)) >= 2 else None, 20)
    check(not find_all(app, {Role.PUSH_BUTTON}, lambda n: n.startswith("Option ")),
          "options exposed as push buttons")
    check(not any(has(o, State.CHECKED) for o in opts), "an option is checked before any answer")
    all_named(app)
    saves = find_all(app, None, lambda n: n in ("All answers saved", "Saving…"))
    check(len(saves) == 1, "the saving status is exposed " + str(len(saves)) + " times: "
          + ", ".join(describe(a) for a in saves))
    before = timer_seconds(app)
    pump(2.5)
    moved = before - timer_seconds(app)
    check(2 <= moved <= 4, f"the timer's name moved by {moved} s in 2.5 s")

    step("answering from the keyboard and the mouse checks one option")
    key("b")
    wait_for("option B checked", lambda: any(has(o, State.CHECKED) and name(o).startswith("Option B")
                                            for o in options(app)))
    opts = options(app)
    check(sum(has(o, State.CHECKED) for o in opts) == 1, "more than one option checked")
    c = next(o for o in opts if name(o).startswith("Option C"))
    click(c)
    wait_for("option C checked", lambda: has(c, State.CHECKED))
    check(sum(has(o, State.CHECKED) for o in options(app)) == 1, "more than one option checked after a click")

    step("moving on announces the new question")
    announced = Events("object:announcement", "object:state-changed:showing")
    click(button(app, "Next"))
    second = wait_for("the next question", lambda: (lambda q: q if name(q) != first_text else None)(question(app)))
    check(name(second).startswith("Question 2 of "), f"the question after moving reads {name(second)!r}")
    pump(0.5)
    new_text = name(second)
    words = new_text.split(": ", 1)[1][:20]
    # An announcement, or a notification appearing (what screen readers read without the focus moving).
    heard = [e for e in announced.seen
             if (e[0] == "object:announcement" or (e[0].startswith("object:state-changed:showing") and e[4] == 1))
             and any(isinstance(v, str) and words in v for v in e)]
    check(heard, "nothing on the bus carried the new question: "
          + "; ".join(f"{e[0]} {e[2]!r}" for e in announced.seen[:20]))
    announced.close()

    step("the jump sheet is a named dialog with focusable, named subject rows")
    click(button(app, "Jump (J)"))
    sheet = find_one(app, "the jump sheet", {Role.DIALOG}, lambda n: n != "")
    rows = wait_for("the subject rows", lambda: [a for a in find_all(sheet, {Role.LIST_ITEM, Role.PUSH_BUTTON, Role.MENU_ITEM})
                                              if name(a) and name(a) != "Go"])
    unfocusable = [describe(r) for r in rows if not has(r, State.FOCUSABLE)]
    check(not unfocusable, "subject rows that cannot take the focus: " + ", ".join(unfocusable))
    all_named(app)
    key("Escape")
    wait_for("the jump sheet closed", lambda: not find_all(app, {Role.DIALOG}))

    step("submitting through the two dialogs")
    click(button(app, "Submit"))
    find_one(app, "the submit dialog", {Role.DIALOG}, "Submit Examination?")
    all_named(app)
    key("y")
    anyway = find_one(app, "the dialog \"Submit anyway?\"", {Role.DIALOG}, "Submit anyway?")
    all_named(app)
    click(find_one(anyway, "its Submit button", {Role.PUSH_BUTTON}, "Submit"))

    step("the results: Review opens the review, from the keyboard and the mouse")
    page_named(app, "Results", timeout=20)
    all_named(app)
    for _ in range(30):
        f = focused(app)
        if f is not None and name(f) == "Review":
            break
        key("Tab")
    else:
        fail("Tab never reached the Review button")
    key("space")
    page_named(app, "Review", timeout=15)
    all_named(app)
    click(find_one(app, "the back button", {Role.PUSH_BUTTON}, "Back"))
    page_named(app, "Results")
    review = button(app, "Review")
    results_page = page_named(app, "Results")
    for _ in range(30):
        _x, y, r = center(review)
        if has(review, State.SHOWING) and r.y >= 0 and r.y + r.height <= 800:
            break
        px, py, _r = center(results_page)
        xdotool("mousemove", "--sync", str(px), str(py))
        xdotool("click", "5")
        pump(0.2)
    else:
        fail("the Review button never scrolled into view with the mouse wheel")
    click(review)
    page_named(app, "Review", timeout=15)


if __name__ == "__main__":
    run(scenario)
