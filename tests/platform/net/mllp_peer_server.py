"""An MLLP server written with python3-hl7, the independent peer our MLLP client is checked against.

Listens on 127.0.0.1 on a port the system chooses and prints "port N"; prints "connected" for every
connection. Every message is answered with its ACK (code AA); a message whose control id (MSH-10)
is "CLOSE" is answered and then its connection is closed. Ends when its standard input closes.
"""
import asyncio
import sys

import hl7
import hl7.mllp


async def serve(reader, writer):
    print("connected", flush=True)
    try:
        while not writer.is_closing():
            message = await reader.readmessage()
            writer.writemessage(message.create_ack())
            await writer.drain()
            if str(message.segment("MSH")(10)) == "CLOSE":
                writer.close()
    except asyncio.IncompleteReadError:
        writer.close()


async def main():
    server = await hl7.mllp.start_hl7_server(serve, "127.0.0.1", 0)
    print("port", server.sockets[0].getsockname()[1], flush=True)
    loop = asyncio.get_running_loop()
    await loop.run_in_executor(None, sys.stdin.read)
    server.close()


asyncio.run(main())
