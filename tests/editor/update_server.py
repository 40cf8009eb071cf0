#!/usr/bin/env python3
"""A loopback FTP server for the update check: one user, the folder UPDATE below the given home,
and a LIST that answers with the lines of <home>/listing.txt as they stand at each request (the
DOS-style layout of the maker's server). Prints "port <n>" once it listens.

    update_server.py <home> <user> <password>
"""
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

home, user, password = sys.argv[1:4]


class ListingHandler(FTPHandler):
    def ftp_LIST(self, path):
        with open(os.path.join(home, "listing.txt"), "rb") as f:
            lines = f.read().splitlines()
        self.push_dtp_data(b"".join(line + b"\r\n" for line in lines), cmd="LIST")
        return path


authorizer = DummyAuthorizer()
authorizer.add_user(user, password, home, perm="elr")
ListingHandler.authorizer = authorizer
server = FTPServer(("127.0.0.1", 0), ListingHandler)
print("port", server.address[1], flush=True)
server.serve_forever()
