/* A Modbus TCP server for the tests and the benchmark, built on libmodbus.

   modbus_server [--delay-ms N]
   Listens on an ephemeral port of 127.0.0.1 and prints "port N" on its first line. Serves any
   number of clients at once from one mapping of 64 coils, 64 discrete inputs and 64 holding and
   input registers, all 0 at start. --delay-ms holds every answer back for N milliseconds.
   Exits when its standard input reaches end of file, so that it never outlives the test. */
#include <modbus.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <time.h>
#include <unistd.h>

static void sleepMs(int ms)
{
    struct timespec ts = {ms / 1000, (long)(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

int main(int argc, char** argv)
{
    int delayMs = 0;
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--delay-ms") && i + 1 < argc)
            delayMs = atoi(argv[++i]);
    }
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", 0);
    modbus_mapping_t* map = modbus_mapping_new(64, 64, 64, 64);
    if (!ctx || !map) {
        fprintf(stderr, "modbus_server: %s\n", modbus_strerror(errno));
        return 1;
    }
    int server = modbus_tcp_listen(ctx, 16);
    struct sockaddr_in addr;
    socklen_t len = sizeof addr;
    if (server < 0 || getsockname(server, (struct sockaddr*)&addr, &len) != 0) {
        fprintf(stderr, "modbus_server: listen: %s\n", modbus_strerror(errno));
        return 1;
    }
    printf("port %d\n", ntohs(addr.sin_port));
    fflush(stdout);

    fd_set all;
    FD_ZERO(&all);
    FD_SET(0, &all);
    FD_SET(server, &all);
    int maxFd = server;
    uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
    for (;;) {
        fd_set ready = all;
        if (select(maxFd + 1, &ready, NULL, NULL, NULL) < 0) {
            if (errno == EINTR)
                continue;
            return 1;
        }
        if (FD_ISSET(0, &ready)) {
            char c;
            if (read(0, &c, 1) <= 0)
                break;
        }
        for (int fd = 1; fd <= maxFd; ++fd) {
            if (!FD_ISSET(fd, &ready))
                continue;
            if (fd == server) {
                int client = accept(server, NULL, NULL);
                if (client >= 0 && client < FD_SETSIZE) {
                    FD_SET(client, &all);
                    if (client > maxFd)
                        maxFd = client;
                } else if (client >= 0) {
                    close(client);
                }
                continue;
            }
            modbus_set_socket(ctx, fd);
            int rc = modbus_receive(ctx, query);
            if (rc > 0) {
                if (delayMs > 0)
                    sleepMs(delayMs);
                modbus_reply(ctx, query, rc, map);
            } else if (rc < 0) {
                close(fd);
                FD_CLR(fd, &all);
            }
        }
    }
    modbus_set_socket(ctx, -1);
    modbus_mapping_free(map);
    modbus_free(ctx);
    close(server);
    return 0;
}
