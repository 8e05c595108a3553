#!/usr/bin/python3
"""Reads the zooming program through the desktop's accessibility bus, as a screen reader
does, for the end-to-end tests. Prints JSON.

  tree                  the program's objects: role, name, description, value, actions, states
  action PATH NAME      does the named action of the object at PATH (child indices from the
                        application, dot-separated: "0.5")
  set-value PATH VALUE  sets the object's value
  names SECONDS         prints "ready", then one line per name change announced during SECONDS
"""
import json
import sys
import time

import pyatspi
from gi.repository import GLib

PROGRAM = "zooming"


def application(timeout=10.0):
    deadline = time.monotonic() + timeout
    while True:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == PROGRAM and app.childCount > 0:
                return app
        if time.monotonic() > deadline:
            sys.exit("no application named %r on the bus" % PROGRAM)
        time.sleep(0.1)


def at(path):
    node = application()
    for index in [int(i) for i in path.split(".") if i != ""]:
        node = node.getChildAtIndex(index)
    return node


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def value(node):
    try:
        v = node.queryValue()
    except NotImplementedError:
        return None
    return {"current": v.currentValue, "minimum": v.minimumValue, "maximum": v.maximumValue}


def describe(node, path):
    return {
        "path": path,
        "role": node.getRoleName(),
        "name": node.name,
        "description": node.description,
        "value": value(node),
        "actions": actions(node),
        "states": sorted(s.value_nick for s in node.getState().getStates()),
        "children": [describe(node.getChildAtIndex(i), (path + "." if path else "") + str(i))
                     for i in range(node.childCount)],
    }


def main(args):
    if args[:1] == ["tree"]:
        print(json.dumps(describe(application(), "")))
    elif args[:1] == ["action"] and len(args) == 3:
        node = at(args[1])
        names = actions(node)
        if args[2] not in names:
            sys.exit("no action %r, only %r" % (args[2], names))
        print(json.dumps({"done": bool(node.queryAction().doAction(names.index(args[2])))}))
    elif args[:1] == ["set-value"] and len(args) == 3:
        node = at(args[1])
        node.queryValue().currentValue = float(args[2])
        print(json.dumps({"value": value(node)}))
    elif args[:1] == ["names"] and len(args) == 2:
        application()

        def changed(event):
            # The event's own data is not the name with every toolkit: ask the object.
            print(json.dumps({"role": event.source.getRoleName(), "name": event.source.name}), flush=True)

        pyatspi.Registry.registerEventListener(changed, "object:property-change:accessible-name")
        GLib.timeout_add(int(float(args[1]) * 1000), pyatspi.Registry.stop)
        GLib.idle_add(lambda: print("ready", flush=True) and False)
        pyatspi.Registry.start()
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
