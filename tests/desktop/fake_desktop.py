#!/usr/bin/python3
"""Small desktop services of the tests' own, on the session bus of DBUS_SESSION_BUS_ADDRESS.

  fake_desktop.py notifications   a notification service that records each call and can press an
                                  action of a notification shown
  fake_desktop.py watcher         a StatusNotifierWatcher with a tray host that reads the item it is
                                  given (title, tooltip, menu) and can click it
  fake_desktop.py powermanager    Plasma's power manager: records the wake-ups scheduled and cleared,
                                  and can wake the program the way it does after a suspend
  fake_desktop.py logind          logind on the bus of DBUS_SYSTEM_BUS_ADDRESS: hands out delay locks
                                  and says that the computer goes to sleep or woke
  fake_desktop.py portal          the desktop portal's file chooser: records each OpenFile, answers
                                  with its request object and, when told, the Response of a choice
  fake_desktop.py silent-portal   a portal that takes the name and the calls and never answers
  fake_desktop.py settings-portal the portal's settings (org.freedesktop.portal.Settings): ReadOne,
                                  Read, ReadAll and SettingChanged over a few settings
                                  (FAKE_CLOCK_FORMAT sets clock-format, "12h" unless set;
                                  FAKE_ENABLE_ANIMATIONS=false sets enable-animations false)
  fake_desktop.py settings-portal-old     the same as a portal older than ReadOne: Read only
  fake_desktop.py settings-portal-silent  a settings portal that takes every read and never answers
  fake_desktop.py focus:WAY        two MPRIS players, "alpha" playing and "beta" paused, each on a
                                  connection of its own, and a notification service of the kind WAY
                                  ("inhibitions": Plasma's, "gnome": GNOME Shell's, "plain", "none");
                                  every call they get goes into one log, in order. Its control
                                  object is on the name test.vesperly.Focus
  fake_desktop.py ask METHOD ARG...   calls a control method of the services above and prints the
                                  answer (JSON)
  fake_desktop.py spoof ID KEY    says, as a client that is no notification service, that action KEY
                                  of notification ID was pressed (to every listener)

A service prints "ready" on its own line once its name is taken, and runs until it is killed. The
control methods are on the interface test.vesperly.Fake of the object /test/vesperly/Fake.
"""
import json
import os
import select
import subprocess
import sys

import dbus
import dbus.bus
import dbus.lowlevel
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

CONTROL_INTERFACE = "test.vesperly.Fake"
CONTROL_PATH = "/test/vesperly/Fake"
NOTIFICATIONS = "org.freedesktop.Notifications"
WATCHER = "org.kde.StatusNotifierWatcher"
POWER_MANAGER = "org.kde.Solid.PowerManagement"
LOGIN = "org.freedesktop.login1"
PORTAL = "org.freedesktop.portal.Desktop"
PORTAL_PATH = "/org/freedesktop/portal/desktop"
FILE_CHOOSER = "org.freedesktop.portal.FileChooser"
REQUEST = "org.freedesktop.portal.Request"
SETTINGS = "org.freedesktop.portal.Settings"


def plain(value):
    """A D-Bus value as plain Python, for JSON."""
    if isinstance(value, (dbus.Boolean,)):
        return bool(value)
    if isinstance(value, (dbus.Byte, dbus.Int16, dbus.Int32, dbus.Int64, dbus.UInt16, dbus.UInt32, dbus.UInt64)):
        return int(value)
    if isinstance(value, dbus.Double):
        return float(value)
    if isinstance(value, (dbus.String, dbus.ObjectPath, dbus.Signature)):
        return str(value)
    if isinstance(value, dict):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return [plain(v) for v in value]
    return value


class Notifications(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.calls = []
        self.closed = []
        self.next_id = 41

    @dbus.service.method(NOTIFICATIONS, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout):
        self.next_id += 1
        self.calls.append({
            "id": self.next_id, "app_name": str(app_name), "replaces_id": int(replaces_id),
            "app_icon": str(app_icon), "summary": str(summary), "body": str(body),
            "actions": [str(a) for a in actions], "hints": plain(hints), "expire_timeout": int(expire_timeout),
        })
        return self.next_id

    @dbus.service.method(NOTIFICATIONS, in_signature="u", out_signature="")
    def CloseNotification(self, notification_id):
        self.closed.append(int(notification_id))
        self.NotificationClosed(notification_id, 3)

    @dbus.service.method(NOTIFICATIONS, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["actions", "body"]

    @dbus.service.method(NOTIFICATIONS, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("fake", "tests", "1", "1.2")

    @dbus.service.signal(NOTIFICATIONS, signature="us")
    def ActionInvoked(self, notification_id, action_key):
        pass

    @dbus.service.signal(NOTIFICATIONS, signature="uu")
    def NotificationClosed(self, notification_id, reason):
        pass


class NotificationsControl(dbus.service.Object):
    def __init__(self, bus, service):
        super().__init__(bus, CONTROL_PATH)
        self.service = service

    @dbus.service.method(CONTROL_INTERFACE, in_signature="", out_signature="s")
    def Calls(self):
        return json.dumps(self.service.calls)

    @dbus.service.method(CONTROL_INTERFACE, in_signature="", out_signature="s")
    def Closed(self):
        return json.dumps(self.service.closed)

    # The user presses an action: the service says so, and takes the notification away.
    @dbus.service.method(CONTROL_INTERFACE, in_signature="us", out_signature="s")
    def Invoke(self, notification_id, action_key):
        self.service.ActionInvoked(notification_id, action_key)
        self.service.NotificationClosed(notification_id, 2)
        return "true"

    # A notification of another program: its id is none of ours.
    @dbus.service.method(CONTROL_INTERFACE, in_signature="us", out_signature="s")
    def InvokeOther(self, notification_id, action_key):
        self.service.ActionInvoked(notification_id, action_key)
        return "true"


class Watcher(dbus.service.Object):
    """The watcher, with a tray host that reads each item registered."""

    def __init__(self, bus):
        super().__init__(bus, "/StatusNotifierWatcher")
        self.bus = bus
        self.items = []
        self.seen = {}

    @dbus.service.method(WATCHER, in_signature="s", out_signature="", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        service = str(service)
        self.items.append({"service": service, "sender": str(sender)})
        self.StatusNotifierItemRegistered(service)
        GLib.idle_add(self.read_item, service)

    @dbus.service.method(WATCHER, in_signature="s", out_signature="")
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, service):
        pass

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.GetAll(interface)[str(name)]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {
            "RegisteredStatusNotifierItems": dbus.Array([i["service"] for i in self.items], signature="s"),
            "IsStatusNotifierHostRegistered": dbus.Boolean(True),
            "ProtocolVersion": dbus.Int32(0),
        }

    def item(self, service):
        return self.bus.get_object(service, "/StatusNotifierItem", introspect=False)

    # As a tray host does, without waiting: the properties, then the menu's layout.
    def read_item(self, service):
        seen = {}

        def failed(error):
            seen["error"] = error.get_dbus_name()
            self.seen[service] = seen

        def got_layout(revision, layout):
            seen["menu"] = [{"id": int(child[0]), "label": str(child[1].get("label", ""))} for child in layout[2]]
            self.seen[service] = seen

        def got_properties(props):
            seen["properties"] = plain(props)
            menu = self.bus.get_object(service, str(props["Menu"]), introspect=False)
            menu.GetLayout(0, -1, dbus.Array([], signature="s"), dbus_interface="com.canonical.dbusmenu",
                           reply_handler=got_layout, error_handler=failed)

        self.item(service).GetAll("org.kde.StatusNotifierItem", dbus_interface=dbus.PROPERTIES_IFACE,
                                  reply_handler=got_properties, error_handler=failed)
        return False


class WatcherControl(dbus.service.Object):
    def __init__(self, bus, watcher):
        super().__init__(bus, CONTROL_PATH)
        self.watcher = watcher

    @dbus.service.method(CONTROL_INTERFACE, in_signature="", out_signature="s")
    def Items(self):
        return json.dumps(self.watcher.items)

    @dbus.service.method(CONTROL_INTERFACE, in_signature="", out_signature="s")
    def Seen(self):
        return json.dumps(self.watcher.seen)

    # Reads the item again (after a change of its tooltip, say).
    @dbus.service.method(CONTROL_INTERFACE, in_signature="s", out_signature="s")
    def Reread(self, service):
        self.watcher.seen.pop(str(service), None)
        GLib.idle_add(self.watcher.read_item, str(service))
        return "true"

    # A click on the item's icon.
    @dbus.service.method(CONTROL_INTERFACE, in_signature="s", out_signature="s")
    def Activate(self, service):
        self.watcher.item(str(service)).Activate(0, 0, dbus_interface="org.kde.StatusNotifierItem",
                                                 reply_handler=lambda: None, error_handler=lambda e: None)
        return "true"

    # A click on the entry of the item's menu with this label.
    @dbus.service.method(CONTROL_INTERFACE, in_signature="ss", out_signature="s")
    def Click(self, service, label):
        seen = self.watcher.seen.get(str(service), {})
        ids = [e["id"] for e in seen.get("menu", []) if e["label"] == str(label)]
        if not ids:
            return "false"
        menu = self.watcher.bus.get_object(str(service), seen["properties"]["Menu"], introspect=False)
        menu.Event(ids[0], "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0),
                   dbus_interface="com.canonical.dbusmenu", reply_handler=lambda: None, error_handler=lambda e: None)
        return "true"


class PowerManager(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/kde/Solid/PowerManagement")
        self.bus = bus
        self.calls = []
        self.next_cookie = 6
        self.wakeups = {}

    @dbus.service.method(POWER_MANAGER, in_signature="sot", out_signature="u")
    def scheduleWakeup(self, service, path, timestamp):
        self.next_cookie += 1
        self.calls.append({"method": "scheduleWakeup", "service": str(service), "path": str(path),
                           "timestamp": int(timestamp), "cookie": self.next_cookie})
        self.wakeups[self.next_cookie] = (str(service), str(path))
        return self.next_cookie

    @dbus.service.method(POWER_MANAGER, in_signature="i", out_signature="")
    def clearWakeup(self, cookie):
        self.calls.append({"method": "clearWakeup", "cookie": int(cookie)})
        self.wakeups.pop(int(cookie), None)


class PowerManagerControl(dbus.service.Object):
    def __init__(self, bus, service):
        super().__init__(bus, CONTROL_PATH)
        self.service = service

    @dbus.service.method(CONTROL_INTERFACE, in_signature="", out_signature="s")
    def WakeupCalls(self):
        return json.dumps(self.service.calls)

    # The computer woke for the wake-up with this cookie: its program is called back.
    @dbus.service.method(CONTROL_INTERFACE, in_signature="u", out_signature="s")
    def WakeUp(self, cookie):
        service, path = self.service.wakeups.pop(int(cookie))
        self.service.bus.get_object(service, path, introspect=False).wakeupCallback(
            dbus.Int32(cookie), dbus_interface="org.kde.PowerManagement", reply_handler=lambda: None,
            error_handler=lambda e: None)
        return "true"


class Login(dbus.service.Object):
    """logind's manager: delay locks as pipes whose other end it keeps, to tell when one is let go."""

    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/login1")
        self.locks = []

    @dbus.service.method(LOGIN + ".Manager", in_signature="ssss", out_signature="h")
    def Inhibit(self, what, who, why, mode):
        reading, writing = os.pipe()
        self.locks.append({"what": str(what), "who": str(who), "why": str(why), "mode": str(mode), "fd": reading})
        handed = dbus.types.UnixFd(writing)
        os.close(writing)
        return handed

    @dbus.service.signal(LOGIN + ".Manager", signature="b")
    def PrepareForSleep(self, start):
        pass

    def held(self):
        """The locks whose holder has not let them go."""
        held = []
        for lock in self.locks:
            if lock["fd"] is None:
                continue
            ready, _, _ = select.select([lock["fd"]], [], [], 0)
            if ready and os.read(lock["fd"], 1) == b"":
                os.close(lock["fd"])
                lock["fd"] = None
                continue
            held.append({k: v for k, v in lock.items() if k != "fd"})
        return held


class LoginControl(dbus.service.Object):
    def __init__(self, bus, service):
        super().__init__(bus, CONTROL_PATH)
        self.service = service

    @dbus.service.method(CONTROL_INTERFACE, in_signature="", out_signature="s")
    def Locks(self):
        return json.dumps(self.service.held())

    @dbus.service.method(CONTROL_INTERFACE, in_signature="b", out_signature="s")
    def Sleep(self, start):
        self.service.PrepareForSleep(start)
class PortalRequest(dbus.service.Object):
    def __init__(self, bus, path, portal):
        super().__init__(bus, path)
        self.path = path
        self.portal = portal

    @dbus.service.signal(REQUEST, signature="ua{sv}")
    def Response(self, response, results):
        pass

    @dbus.service.method(REQUEST, in_signature="", out_signature="")
    def Close(self):
        self.portal.closed.append(self.path)
        self.remove_from_connection()


class FileChooserPortal(dbus.service.Object):
    """The file chooser of the desktop portal. Its request path follows the caller's handle token,
    as the portal's does."""

    def __init__(self, bus, silent):
        super().__init__(bus, PORTAL_PATH)
        self.bus = bus
        self.silent = silent
        self.calls = []
        self.closed = []
        self.requests = []

    @dbus.service.method(FILE_CHOOSER, in_signature="ssa{sv}", out_signature="o", sender_keyword="sender",
                         async_callbacks=("reply", "error"))
    def OpenFile(self, parent_window, title, options, sender=None, reply=None, error=None):
        token = str(options.get("handle_token", "t"))
        path = "%s/request/%s/%s" % (PORTAL_PATH, str(sender)[1:].replace(".", "_"), token)
        self.calls.append({"parent_window": str(parent_window), "title": str(title), "options": plain(options),
                           "sender": str(sender), "path": path})
        if self.silent:
            return
        self.requests.append(PortalRequest(self.bus, path, self))
        reply(dbus.ObjectPath(path))


class PortalControl(dbus.service.Object):
    def __init__(self, bus, portal):
        super().__init__(bus, CONTROL_PATH)
        self.portal = portal

    @dbus.service.method(CONTROL_INTERFACE, in_signature="", out_signature="s")
    def Calls(self):
        return json.dumps(self.portal.calls)

    @dbus.service.method(CONTROL_INTERFACE, in_signature="", out_signature="s")
    def ClosedRequests(self):
        return json.dumps(self.portal.closed)

    # The user's answer to the last dialog: 0 with a URI (none when empty), 1 cancelled.
    @dbus.service.method(CONTROL_INTERFACE, in_signature="us", out_signature="s")
    def Answer(self, response, uri):
        if not self.portal.requests:
            return "false"
        results = {"uris": dbus.Array([uri], signature="s")} if uri else {}
        self.portal.requests[-1].Response(dbus.UInt32(response), dbus.Dictionary(results, signature="sv"))
        return "true"

    # Another client of the bus sends a Response of its own on the last dialog's path.
    @dbus.service.method(CONTROL_INTERFACE, in_signature="s", out_signature="s")
    def Impostor(self, uri):
        if not self.portal.calls:
            return "false"
        other = dbus.bus.BusConnection(os.environ["DBUS_SESSION_BUS_ADDRESS"])
        signal = dbus.lowlevel.SignalMessage(self.portal.calls[-1]["path"], REQUEST, "Response")
        signal.append(dbus.UInt32(0), dbus.Dictionary({"uris": dbus.Array([uri], signature="s")}, signature="sv"),
                      signature="ua{sv}")
        other.send_message(signal)
        other.flush()
        other.close()
        return "true"

class NotFound(dbus.DBusException):
    _dbus_error_name = "org.freedesktop.portal.Error.NotFound"


class Settings(dbus.service.Object):
    """The portal's Settings interface; `answering` false for one that never answers, `read_one`
    false for one older than ReadOne."""

    def __init__(self, bus, read_one=True, answering=True):
        super().__init__(bus, "/org/freedesktop/portal/desktop")
        self.read_one = read_one
        self.answering = answering
        self.reads = []
        self.values = {
            "org.gnome.desktop.interface": {
                "clock-format": dbus.String(os.environ.get("FAKE_CLOCK_FORMAT", "12h")),
                "enable-animations": dbus.Boolean(os.environ.get("FAKE_ENABLE_ANIMATIONS", "true") == "true"),
                "cursor-size": dbus.Int32(24),
                "overlong": dbus.String("x" * 1000),
                "listed": dbus.Array(["a", "b"], signature="s"),
            },
            "org.freedesktop.appearance": {"color-scheme": dbus.UInt32(1)},
        }

    def lookup(self, namespace, key):
        try:
            return self.values[str(namespace)][str(key)]
        except KeyError:
            raise NotFound("no such setting")

    @dbus.service.method(SETTINGS, in_signature="ss", out_signature="v", async_callbacks=("reply", "error"))
    def ReadOne(self, namespace, key, reply, error):
        self.reads.append(["ReadOne", str(namespace), str(key)])
        if not self.read_one:
            error(dbus.exceptions.UnknownMethodException("ReadOne"))
        elif self.answering:
            try:
                reply(self.lookup(namespace, key))
            except NotFound as e:
                error(e)

    @dbus.service.method(SETTINGS, in_signature="ss", out_signature="v", async_callbacks=("reply", "error"))
    def Read(self, namespace, key, reply, error):
        self.reads.append(["Read", str(namespace), str(key)])
        if self.answering:
            try:
                # The older method wraps the value in one more variant.
                value = self.lookup(namespace, key)
                if isinstance(value, dbus.Array):
                    reply(dbus.Array(value, signature=value.signature, variant_level=2))
                else:
                    reply(type(value)(value, variant_level=2))
            except NotFound as e:
                error(e)

    @dbus.service.method(SETTINGS, in_signature="as", out_signature="a{sa{sv}}")
    def ReadAll(self, namespaces):
        return self.values

    @dbus.service.signal(SETTINGS, signature="ssv")
    def SettingChanged(self, namespace, key, value):
        pass


class SettingsControl(dbus.service.Object):
    def __init__(self, bus, service):
        super().__init__(bus, CONTROL_PATH)
        self.service = service

    @dbus.service.method(CONTROL_INTERFACE, in_signature="", out_signature="s")
    def Reads(self):
        return json.dumps(self.service.reads)

    # The desktop's setting changes: the portal says so.
    @dbus.service.method(CONTROL_INTERFACE, in_signature="ssv", out_signature="s")
    def Change(self, namespace, key, value):
        self.service.values.setdefault(str(namespace), {})[str(key)] = value
        self.service.SettingChanged(namespace, key, value)
        return "true"


MPRIS_PLAYER = "org.mpris.MediaPlayer2.Player"


class Player(dbus.service.Object):
    """The parts of an MPRIS 2 player that pausing and playing use; every call goes into the log."""

    def __init__(self, connection, label, status, log):
        super().__init__(connection, "/org/mpris/MediaPlayer2")
        self.own_connection = connection
        self.label = label
        self.status = status
        self.log = log
        self.name = dbus.service.BusName("org.mpris.MediaPlayer2." + label, connection)

    def note(self, method, sender):
        self.log.append({"to": self.label, "method": method, "sender": str(sender), "status": self.status})

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v", sender_keyword="sender")
    def Get(self, interface, name, sender=None):
        self.note("Get " + str(name), sender)
        if str(name) != "PlaybackStatus":
            raise dbus.exceptions.DBusException("no such property", name="org.freedesktop.DBus.Error.InvalidArgs")
        return dbus.String(self.status)

    @dbus.service.method(MPRIS_PLAYER, in_signature="", out_signature="", sender_keyword="sender")
    def Pause(self, sender=None):
        self.note("Pause", sender)
        if self.status == "Playing":
            self.status = "Paused"

    @dbus.service.method(MPRIS_PLAYER, in_signature="", out_signature="", sender_keyword="sender")
    def Play(self, sender=None):
        self.note("Play", sender)
        self.status = "Playing"


class FocusNotifications(Notifications):
    """A notification service as Plasma's (with inhibitions), GNOME Shell's or a plain one."""

    def __init__(self, connection, way, log):
        super().__init__(connection)
        self.way = way
        self.log = log
        self.next_cookie = 7

    def note(self, method, sender, *arguments):
        self.log.append({"to": "notifications", "method": method, "sender": str(sender),
                         "arguments": [plain(a) for a in arguments]})

    @dbus.service.method(NOTIFICATIONS, in_signature="", out_signature="as", sender_keyword="sender")
    def GetCapabilities(self, sender=None):
        self.note("GetCapabilities", sender)
        return ["actions", "body", "inhibitions"] if self.way == "inhibitions" else ["actions", "body"]

    @dbus.service.method(NOTIFICATIONS, in_signature="", out_signature="ssss", sender_keyword="sender")
    def GetServerInformation(self, sender=None):
        self.note("GetServerInformation", sender)
        if self.way == "gnome":
            return ("gnome-shell", "GNOME", "43.9", "1.2")
        return ("plasmashell" if self.way == "inhibitions" else "fake", "tests", "1", "1.2")

    @dbus.service.method(NOTIFICATIONS, in_signature="ssa{sv}", out_signature="u", sender_keyword="sender")
    def Inhibit(self, desktop_entry, reason, hints, sender=None):
        self.note("Inhibit", sender, desktop_entry, reason)
        if self.way != "inhibitions":
            raise dbus.exceptions.DBusException("no", name="org.freedesktop.DBus.Error.UnknownMethod")
        self.next_cookie += 1
        return self.next_cookie

    @dbus.service.method(NOTIFICATIONS, in_signature="u", out_signature="", sender_keyword="sender")
    def UnInhibit(self, cookie, sender=None):
        self.note("UnInhibit", sender, cookie)

    @dbus.service.method(NOTIFICATIONS, in_signature="susssasa{sv}i", out_signature="u", sender_keyword="sender")
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout, sender=None):
        self.note("Notify", sender, summary)
        if self.way == "gnome":  # whether GNOME would show it as a banner, as GNOME Shell reads it
            shown = subprocess.run(["gsettings", "get", "org.gnome.desktop.notifications", "show-banners"],
                                   capture_output=True, text=True, check=False).stdout.strip()
            self.log[-1]["banners"] = shown
        return Notifications.Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints,
                                    expire_timeout)


class FocusControl(dbus.service.Object):
    def __init__(self, connection, address, players, log):
        super().__init__(connection, CONTROL_PATH)
        self.address = address
        self.players = players
        self.log = log

    @dbus.service.method(CONTROL_INTERFACE, in_signature="", out_signature="s")
    def Log(self):
        return json.dumps(self.log)

    # The user plays or pauses a player by hand.
    @dbus.service.method(CONTROL_INTERFACE, in_signature="ss", out_signature="s")
    def SetStatus(self, label, status):
        self.players[str(label)].status = str(status)
        return "true"

    # A player that starts later, on a connection of its own.
    @dbus.service.method(CONTROL_INTERFACE, in_signature="ss", out_signature="s")
    def AddPlayer(self, label, status):
        self.players[str(label)] = Player(connection_to(self.address), str(label), str(status), self.log)
        return "true"

    # The player quits and starts again: the same name on a new connection, paused.
    @dbus.service.method(CONTROL_INTERFACE, in_signature="s", out_signature="s")
    def Restart(self, label):
        old = self.players.pop(str(label))
        old.remove_from_connection()
        del old.name
        old.own_connection.close()
        self.players[str(label)] = Player(connection_to(self.address), str(label), "Paused", self.log)
        return "true"

    # The unique names the players' connections have now.
    @dbus.service.method(CONTROL_INTERFACE, in_signature="", out_signature="s")
    def Owners(self):
        return json.dumps({label: p.own_connection.get_unique_name() for label, p in self.players.items()})


def connection_to(address):
    return dbus.bus.BusConnection(address)


def serve_focus(way):
    address = os.environ["DBUS_SESSION_BUS_ADDRESS"]
    log = []
    players = {
        "alpha": Player(connection_to(address), "alpha", "Playing", log),
        "beta": Player(connection_to(address), "beta", "Paused", log),
    }
    services = []
    if way != "none":
        connection = connection_to(address)
        services.append(FocusNotifications(connection, way, log))
        services.append(dbus.service.BusName(NOTIFICATIONS, connection))
    control_connection = connection_to(address)
    control = FocusControl(control_connection, address, players, log)
    name = dbus.service.BusName("test.vesperly.Focus", control_connection)
    print("ready", flush=True)
    GLib.MainLoop().run()
    del services, control, name


def serve(kind):
    DBusGMainLoop(set_as_default=True)
    if kind.startswith("focus:"):
        serve_focus(kind.split(":", 1)[1])
        return
    bus = dbus.SystemBus() if kind == "logind" else dbus.SessionBus()
    if kind == "notifications":
        service = Notifications(bus)
        control = NotificationsControl(bus, service)
        name = dbus.service.BusName(NOTIFICATIONS, bus)
    elif kind == "watcher":
        service = Watcher(bus)
        control = WatcherControl(bus, service)
        name = dbus.service.BusName(WATCHER, bus)
    elif kind == "powermanager":
        service = PowerManager(bus)
        control = PowerManagerControl(bus, service)
        name = dbus.service.BusName(POWER_MANAGER, bus)
    elif kind == "logind":
        service = Login(bus)
        control = LoginControl(bus, service)
        name = dbus.service.BusName(LOGIN, bus)
    elif kind in ("settings-portal", "settings-portal-old", "settings-portal-silent"):
        service = Settings(bus, read_one=kind != "settings-portal-old", answering=kind != "settings-portal-silent")
        control = SettingsControl(bus, service)
        name = dbus.service.BusName(PORTAL, bus)
    elif kind in ("portal", "silent-portal"):
        service = FileChooserPortal(bus, kind == "silent-portal")
        control = PortalControl(bus, service)
        name = dbus.service.BusName(PORTAL, bus)
    else:
        sys.exit("unknown service: " + kind)
    print("ready", flush=True)
    GLib.MainLoop().run()
    del service, control, name


def ask(method, arguments):
    bus = dbus.SessionBus()
    services = {"Calls": NOTIFICATIONS, "Closed": NOTIFICATIONS, "Invoke": NOTIFICATIONS,
                "InvokeOther": NOTIFICATIONS, "Answer": PORTAL, "Impostor": PORTAL, "ClosedRequests": PORTAL,
                "Reads": PORTAL, "Change": PORTAL, "WakeupCalls": POWER_MANAGER, "WakeUp": POWER_MANAGER}
    services.update({m: "test.vesperly.Focus" for m in ("Log", "SetStatus", "AddPlayer", "Restart", "Owners")})
    if method in ("Locks", "Sleep"):
        bus = dbus.SystemBus()
        services[method] = LOGIN
        arguments = [a == "true" for a in arguments] if method == "Sleep" else arguments
    target = bus.get_object(services.get(method, WATCHER), CONTROL_PATH, introspect=False)
    typed = [int(a) if isinstance(a, str) and a.isdigit() else a for a in arguments]
    if method == "Change" and typed[2] in ("true", "false"):
        typed[2] = dbus.Boolean(typed[2] == "true")
    print(getattr(target, method)(*typed, dbus_interface=CONTROL_INTERFACE))


def spoof(notification_id, action_key):
    bus = dbus.SessionBus()
    signal = dbus.lowlevel.SignalMessage("/org/freedesktop/Notifications", NOTIFICATIONS, "ActionInvoked")
    signal.append(dbus.UInt32(notification_id), dbus.String(action_key))
    bus.send_message(signal)
    bus.flush()
    print("sent")


if __name__ == "__main__":
    if len(sys.argv) >= 3 and sys.argv[1] == "ask":
        ask(sys.argv[2], sys.argv[3:])
    elif len(sys.argv) == 4 and sys.argv[1] == "spoof":
        spoof(int(sys.argv[2]), sys.argv[3])
    elif len(sys.argv) == 2:
        serve(sys.argv[1])
    else:
        sys.exit(__doc__)
