#!/usr/bin/python3
# The other application of the end-to-end test, in GTK: one text field of the given GTK version
# and kind ("entry", "view", or "source": GtkSourceView 4 as in gedit, GTK 3 only) holding the three given texts, the middle one selected. Prints
# READY once the field has the focus; answers "text" on its input with "TEXT:" and the field's
# whole text (as JSON, so every character comes through), takes the focus again on "refocus",
# and ends on "quit". An optional sixth argument keeps its main loop busy for that many
# milliseconds from the start, as a large application starting does.
import json
import sys
import time

import gi

version, kind, before, selected, after = sys.argv[1:6]
busy_ms = int(sys.argv[6]) if len(sys.argv) > 6 else 0
source = before + selected + after
start, end = len(before), len(before) + len(selected)
gi.require_version("Gtk", version + ".0")
from gi.repository import GLib, Gtk  # noqa: E402

gtk4 = version == "4"


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


if kind == "source":
    gi.require_version("GtkSource", "4")
    from gi.repository import GtkSource  # noqa: E402

    field = GtkSource.View()
    b = field.get_buffer()
    # The starting text is no step of the editor's undo history.
    b.begin_not_undoable_action()
    b.set_text(source)
    b.end_not_undoable_action()
elif kind == "view":
    field = Gtk.TextView()
    field.get_buffer().set_text(source)
else:
    field = Gtk.Entry()
    field.set_text(source)


def whole_text():
    if kind != "entry":
        b = field.get_buffer()
        return b.get_text(b.get_start_iter(), b.get_end_iter(), True)
    return field.get_text()


def select_part():
    if kind != "entry":
        b = field.get_buffer()
        b.select_range(b.get_iter_at_offset(start), b.get_iter_at_offset(end))
    else:
        field.select_region(start, end)


def on_input(channel, condition):
    line = sys.stdin.readline()
    if not line or line.strip() == "quit":
        loop.quit()
        return False
    if line.strip() == "text":
        say("TEXT:" + json.dumps([whole_text()]))
    if line.strip() == "refocus":
        window.set_focus(None)
        field.grab_focus()
        select_part()
        say("READY")
    return True


ready = [False]


def check_focus():
    if ready[0]:
        return False
    # A GTK 4 entry gives the focus to the text inside it.
    focus = window.get_focus()
    if window.is_active() and focus is not None and (focus is field or focus.is_ancestor(field)):
        select_part()
        ready[0] = True
        say("READY")
        return False
    field.grab_focus()
    select_part()
    return True


loop = GLib.MainLoop()
if busy_ms:
    until = time.monotonic() + busy_ms / 1000

    # Work in small steps, each before any idle call of GTK's own (GTK 4 puts up its accessible
    # elements in one), while events and drawing still come first.
    def busy():
        time.sleep(0.02)
        return time.monotonic() < until

    GLib.idle_add(busy, priority=GLib.PRIORITY_HIGH_IDLE + 50)
window = Gtk.Window()
window.set_default_size(400, 120)
if gtk4:
    window.set_child(field)
    window.connect("close-request", lambda *a: loop.quit() or False)
    window.present()
else:
    window.add(field)
    window.connect("destroy", lambda *a: loop.quit())
    window.show_all()
    window.present()
field.grab_focus()
select_part()
GLib.timeout_add(50, check_focus)
GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.IO_IN | GLib.IO_HUP, on_input)
loop.run()
