/* The load generator of bench/scrkit_serve.sh, in C on one epoll loop, over loopback only:
 *   post PORT CLIENTS RECORDS   CLIENTS keep-alive connections POSTing RECORDS sound records
 *                               of the example form in all, one at a time each; prints the
 *                               records answered 303, records/s, p50 and p99 of an answer.
 *   tokens PORT CLIENTS RECORDS  post, each record with a submission token of its own (the
 *                               same one when it is sent again), as a served page posts it.
 *   hold PORT CONNECTIONS SECONDS  CONNECTIONS keep-alive connections each sending a GET
 *                               every 4 s, beside one good client POSTing one record after
 *                               another; prints the good client's p50 and p99.
 *   disk FILE BATCH BYTES SECONDS  appends batches of BATCH lines of BYTES, each batch one
 *                               write and one fdatasync: the disk's ceiling for that batch.
 * A connection the server closes is opened again and its request sent again. Bounded in
 * records and time (every answer awaited at most 10 s). Not a test. */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

enum { BUFFER = 16384, HOLD_PERIOD_MS = 4000 };

typedef struct {
    int fd;
    int busy;           /* a request is out, its answer awaited */
    double sentAt;      /* ms */
    double nextAt;      /* hold: when the next GET goes */
    int good;           /* the good client of hold */
    long token;         /* tokens: the submission token of the record being sent */
    int again;          /* the record is sent again: its token stays */
    size_t have;
    char in[BUFFER];
} Client;

static int port;
static char postRequest[4096];
static size_t postLength;
static const char *postBody;
static int withTokens;
static long nextToken;
static char getRequest[256];
static size_t getLength;
static double *latencies;
static size_t latencyCount, latencyRoom;
static long answered, failed, reopened;

static double nowMs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
}

static void raiseFileLimit(void) {
    struct rlimit limit;
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

/* The example form's fields, all empty but the necessary Name and the number. */
static void makeRequests(void) {
    const char *body =
        "Customer+number=1&Since=&Since+2=&Since+3=&Name=Customer+1&Street=&City=&State=&ZIP="
        "&Phone=&Phone+2=&Phone+3=&Limit=&Terms=&Rating=&Balance=&Last+payment=&Last+payment+2="
        "&Last+payment+3=&Notes=";
    postBody = body;
    postLength = (size_t)snprintf(postRequest, sizeof postRequest,
                                  "POST / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nOrigin: "
                                  "http://127.0.0.1:%d\r\nContent-Type: "
                                  "application/x-www-form-urlencoded\r\nContent-Length: %zu\r\n\r\n%s",
                                  port, port, strlen(body), body);
    getLength = (size_t)snprintf(getRequest, sizeof getRequest,
                                 "GET /?saved=1 HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n\r\n", port);
}

static int openConnection(int epoll, Client *client) {
    struct sockaddr_in address = {0};
    address.sin_family = AF_INET;
    address.sin_port = htons((unsigned short)port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || connect(fd, (struct sockaddr *)&address, sizeof address) != 0) {
        if (fd >= 0) close(fd);
        return -1;
    }
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    fcntl(fd, F_SETFL, O_NONBLOCK);
    struct epoll_event event = {.events = EPOLLIN, .data.ptr = client};
    epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event);
    client->fd = fd;
    client->have = 0;
    return 0;
}

/* The POST of the client's record with its token: 32 hex digits of a counter. */
static size_t tokenRequest(Client *client, char *request, size_t room) {
    if (!client->again) client->token = ++nextToken;
    client->again = 0;
    char body[2048];
    const int bodyLength = snprintf(body, sizeof body, "%s&submission_token=%032lx", postBody,
                                    client->token);
    return (size_t)snprintf(request, room,
                            "POST / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nOrigin: "
                            "http://127.0.0.1:%d\r\nContent-Type: "
                            "application/x-www-form-urlencoded\r\nContent-Length: %d\r\n\r\n%s",
                            port, port, bodyLength, body);
}

static int sendRequest(Client *client, int post) {
    char tokened[4096];
    const char *bytes = post ? postRequest : getRequest;
    size_t length = post ? postLength : getLength;
    if (post && withTokens) {
        length = tokenRequest(client, tokened, sizeof tokened);
        bytes = tokened;
    }
    size_t sent = 0;
    while (sent < length) {
        const ssize_t n = send(client->fd, bytes + sent, length - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EAGAIN) continue;
        if (n <= 0) return -1;
        sent += (size_t)n;
    }
    client->busy = 1;
    client->sentAt = nowMs();
    return 0;
}

/* The status of a whole answer at the start of client->in, consumed; 0 when not whole yet. */
static int takeAnswer(Client *client, int *closing) {
    client->in[client->have] = 0;
    char *end = strstr(client->in, "\r\n\r\n");
    if (!end) return 0;
    size_t headLength = (size_t)(end - client->in) + 4;
    long bodyLength = 0;
    *closing = 0;
    for (char *line = strstr(client->in, "\r\n"); line && line < end; line = strstr(line + 2, "\r\n")) {
        if (strncasecmp(line + 2, "Content-Length:", 15) == 0) bodyLength = atol(line + 17);
        if (strncasecmp(line + 2, "Connection: close", 17) == 0) *closing = 1;
    }
    if (client->have < headLength + (size_t)bodyLength) return 0;
    const int status = atoi(client->in + 9);
    const size_t used = headLength + (size_t)bodyLength;
    memmove(client->in, client->in + used, client->have - used);
    client->have -= used;
    return status;
}

static void keepLatency(double ms) {
    if (latencyCount == latencyRoom) {
        latencyRoom = latencyRoom ? latencyRoom * 2 : 4096;
        latencies = realloc(latencies, latencyRoom * sizeof *latencies);
    }
    latencies[latencyCount++] = ms;
}

static int byValue(const void *a, const void *b) {
    const double x = *(const double *)a, y = *(const double *)b;
    return x < y ? -1 : x > y;
}

static double percentile(double share) {
    if (latencyCount == 0) return 0;
    return latencies[(size_t)(share * (double)(latencyCount - 1))];
}

/* Runs the clients until `records` POSTs are answered (post) or `seconds` pass (hold). */
static void run(Client *clients, int count, long records, double seconds, int hold) {
    const int epoll = epoll_create1(EPOLL_CLOEXEC);
    long sentPosts = 0;
    const double start = nowMs();
    for (int i = 0; i < count; ++i) {
        Client *c = &clients[i];
        c->good = !hold || i == 0;
        if (openConnection(epoll, c) != 0) {
            ++failed;
            c->fd = -1;
            continue;
        }
        if (c->good) {
            if (!hold && sentPosts >= records) continue;
            sendRequest(c, 1);
            ++sentPosts;
        } else {
            c->nextAt = start + (double)(i % HOLD_PERIOD_MS);
        }
    }
    struct epoll_event events[256];
    for (;;) {
        const double now = nowMs();
        if (hold && now - start > seconds * 1000.0) break;
        if (!hold && answered + failed >= records) break;
        if (now - start > 600000.0) break;
        const int ready = epoll_wait(epoll, events, 256, 10);
        for (int e = 0; e < ready; ++e) {
            Client *c = events[e].data.ptr;
            const ssize_t n = recv(c->fd, c->in + c->have, BUFFER - 1 - c->have, 0);
            int closing = 0, status = 0;
            if (n > 0) {
                c->have += (size_t)n;
                status = takeAnswer(c, &closing);
                if (status == 0) continue;
            }
            if (n <= 0 && n < 0 && errno == EAGAIN) continue;
            if (status != 0) {
                c->busy = 0;
                if (c->good) {
                    if (status == 303) {
                        ++answered;
                        keepLatency(nowMs() - c->sentAt);
                    } else {
                        ++failed;
                    }
                }
            }
            if (n <= 0 || closing) { /* closed by the server: open it again */
                epoll_ctl(epoll, EPOLL_CTL_DEL, c->fd, NULL);
                close(c->fd);
                ++reopened;
                if (openConnection(epoll, c) != 0) {
                    ++failed;
                    c->fd = -1;
                    continue;
                }
                if (c->busy) { /* no answer came: the request again */
                    c->busy = 0;
                    c->again = 1;
                    if (c->good) --sentPosts;
                }
            }
            if (c->good && !c->busy && (hold || sentPosts < records)) {
                if (sendRequest(c, 1) == 0) ++sentPosts;
            }
        }
        const double later = nowMs();
        for (int i = 0; i < count; ++i) {
            Client *c = &clients[i];
            if (c->fd < 0) continue;
            if (c->busy && later - c->sentAt > 10000.0) { /* no answer in 10 s */
                ++failed;
                c->busy = 0;
            }
            if (hold && !c->good && !c->busy && later >= c->nextAt) {
                sendRequest(c, 0);
                c->nextAt = later + HOLD_PERIOD_MS;
            }
        }
    }
    const double elapsed = (nowMs() - start) / 1000.0;
    qsort(latencies, latencyCount, sizeof *latencies, byValue);
    printf("clients=%d answered=%ld seconds=%.2f per_second=%.0f p50=%.2f p99=%.2f failed=%ld "
           "reopened=%ld\n",
           count, answered, elapsed, (double)answered / elapsed, percentile(0.50),
           percentile(0.99), failed, reopened);
}

static int diskCeiling(const char *path, long batch, long bytes, double seconds) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return 1;
    char *block = malloc((size_t)(batch * bytes));
    memset(block, 'r', (size_t)(batch * bytes));
    for (long i = 1; i <= batch; ++i) block[i * bytes - 1] = '\n';
    long batches = 0;
    const double start = nowMs();
    while (nowMs() - start < seconds * 1000.0) {
        if (write(fd, block, (size_t)(batch * bytes)) != batch * bytes || fdatasync(fd) != 0) return 1;
        ++batches;
    }
    const double elapsed = (nowMs() - start) / 1000.0;
    printf("batch=%ld batches_per_second=%.0f records_per_second=%.0f\n", batch,
           (double)batches / elapsed, (double)(batches * batch) / elapsed);
    close(fd);
    unlink(path);
    free(block);
    return 0;
}

int main(int argc, char **argv) {
    raiseFileLimit();
    if (argc == 6 && strcmp(argv[1], "disk") == 0) {
        return diskCeiling(argv[2], atol(argv[3]), atol(argv[4]), atof(argv[5]));
    }
    withTokens = argc == 5 && strcmp(argv[1], "tokens") == 0;
    if (argc != 5 ||
        (strcmp(argv[1], "post") != 0 && strcmp(argv[1], "hold") != 0 && !withTokens)) {
        fprintf(stderr, "usage: serve_load post PORT CLIENTS RECORDS\n"
                        "       serve_load tokens PORT CLIENTS RECORDS\n"
                        "       serve_load hold PORT CONNECTIONS SECONDS\n"
                        "       serve_load disk FILE BATCH BYTES SECONDS\n");
        return 2;
    }
    port = atoi(argv[2]);
    const int count = atoi(argv[3]);
    const int hold = strcmp(argv[1], "hold") == 0;
    makeRequests();
    Client *clients = calloc((size_t)count, sizeof *clients);
    run(clients, count, hold ? 0 : atol(argv[4]), hold ? atof(argv[4]) : 0, hold);
    return failed > 0;
}
