#!/bin/sh
# Runs a test program on a private session bus of its own.
exec dbus-run-session -- env QUORVEL_PRIVATE_BUS=1 "$@"
