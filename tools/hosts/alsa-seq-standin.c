/* A stand-in for the ALSA sequencer, for running MIDI-capable hosts (Qtractor) on machines
 * without /dev/snd/seq, such as CI containers: preloaded, it opens a sequencer that has no other
 * clients, takes every event and delivers none. Only the calls that need a sequencer handle are
 * replaced; the info structures stay ALSA's own.
 *
 *   cc -shared -fPIC -o alsa-seq-standin.so alsa-seq-standin.c
 *   LD_PRELOAD=$PWD/alsa-seq-standin.so qtractor
 */
#include <alsa/asoundlib.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

struct standin {
    int client;
    int nextPort;
    int nextQueue;
    int pipe[2];   /* never written: poll() on it sleeps until its timeout */
    char name[64];
};

#define STANDIN(seq) ((struct standin*) (void*) (seq))

int snd_seq_open (snd_seq_t** seq, const char* name, int streams, int mode)
{
    (void) name; (void) streams; (void) mode;
    struct standin* s = calloc (1, sizeof *s);
    if (s == NULL || pipe (s->pipe) != 0)
    {
        free (s);
        return -ENOMEM;
    }
    s->client = 128;
    strcpy (s->name, "standin");
    *seq = (snd_seq_t*) (void*) s;
    return 0;
}

int snd_seq_close (snd_seq_t* seq)
{
    struct standin* s = STANDIN (seq);
    close (s->pipe[0]);
    close (s->pipe[1]);
    free (s);
    return 0;
}

int snd_seq_client_id (snd_seq_t* seq) { return STANDIN (seq)->client; }

int snd_seq_set_client_name (snd_seq_t* seq, const char* name)
{
    strncpy (STANDIN (seq)->name, name, sizeof STANDIN (seq)->name - 1);
    return 0;
}

int snd_seq_create_simple_port (snd_seq_t* seq, const char* name, unsigned int caps, unsigned int type) { (void) name; (void) caps; (void) type; return STANDIN (seq)->nextPort++; }

int snd_seq_delete_simple_port (snd_seq_t* seq, int port) { (void) seq; (void) port; return 0; }
int snd_seq_alloc_queue (snd_seq_t* seq) { return STANDIN (seq)->nextQueue++; }
int snd_seq_free_queue (snd_seq_t* seq, int q) { (void) seq; (void) q; return 0; }

int snd_seq_control_queue (snd_seq_t* seq, int q, int type, int value, snd_seq_event_t* ev) { (void) seq; (void) q; (void) type; (void) value; (void) ev; return 0; }

int snd_seq_drain_output (snd_seq_t* seq) { (void) seq; return 0; }
int snd_seq_drop_input (snd_seq_t* seq) { (void) seq; return 0; }
int snd_seq_drop_output (snd_seq_t* seq) { (void) seq; return 0; }

int snd_seq_event_input (snd_seq_t* seq, snd_seq_event_t** ev)
{
    (void) seq;
    *ev = NULL;
    return -EAGAIN;
}

int snd_seq_event_input_pending (snd_seq_t* seq, int fetch) { (void) seq; (void) fetch; return 0; }
int snd_seq_event_output (snd_seq_t* seq, snd_seq_event_t* ev) { (void) seq; (void) ev; return 0; }
int snd_seq_event_output_direct (snd_seq_t* seq, snd_seq_event_t* ev) { (void) seq; (void) ev; return 0; }

/* The stand-in is the only client, and it lists none of its ports. */
int snd_seq_get_any_client_info (snd_seq_t* seq, int client, snd_seq_client_info_t* info) { (void) seq; (void) client; (void) info; return -ENOENT; }

int snd_seq_get_any_port_info (snd_seq_t* seq, int client, int port, snd_seq_port_info_t* info) { (void) seq; (void) client; (void) port; (void) info; return -ENOENT; }

int snd_seq_get_port_info (snd_seq_t* seq, int port, snd_seq_port_info_t* info) { (void) seq; (void) port; (void) info; return 0; }

int snd_seq_set_port_info (snd_seq_t* seq, int port, snd_seq_port_info_t* info) { (void) seq; (void) port; (void) info; return 0; }

int snd_seq_query_next_client (snd_seq_t* seq, snd_seq_client_info_t* info) { (void) seq; (void) info; return -ENOENT; }

int snd_seq_query_next_port (snd_seq_t* seq, snd_seq_port_info_t* info) { (void) seq; (void) info; return -ENOENT; }

int snd_seq_query_port_subscribers (snd_seq_t* seq, snd_seq_query_subscribe_t* subs) { (void) seq; (void) subs; return -ENOENT; }

int snd_seq_get_queue_status (snd_seq_t* seq, int q, snd_seq_queue_status_t* status)
{
    (void) seq; (void) q;
    memset (status, 0, snd_seq_queue_status_sizeof());
    return 0;
}

int snd_seq_get_queue_tempo (snd_seq_t* seq, int q, snd_seq_queue_tempo_t* tempo)
{
    (void) seq; (void) q;
    memset (tempo, 0, snd_seq_queue_tempo_sizeof());
    return 0;
}

int snd_seq_set_queue_tempo (snd_seq_t* seq, int q, snd_seq_queue_tempo_t* tempo) { (void) seq; (void) q; (void) tempo; return 0; }

int snd_seq_set_queue_timer (snd_seq_t* seq, int q, snd_seq_queue_timer_t* timer) { (void) seq; (void) q; (void) timer; return 0; }

int snd_seq_remove_events (snd_seq_t* seq, snd_seq_remove_events_t* rmp) { (void) seq; (void) rmp; return 0; }
int snd_seq_subscribe_port (snd_seq_t* seq, snd_seq_port_subscribe_t* sub) { (void) seq; (void) sub; return 0; }
int snd_seq_unsubscribe_port (snd_seq_t* seq, snd_seq_port_subscribe_t* sub) { (void) seq; (void) sub; return 0; }

int snd_seq_poll_descriptors_count (snd_seq_t* seq, short events) { (void) seq; (void) events; return 1; }

int snd_seq_poll_descriptors (snd_seq_t* seq, struct pollfd* pfds, unsigned int space, short events)
{
    if (space < 1)
        return 0;
    pfds[0].fd = STANDIN (seq)->pipe[0];
    pfds[0].events = events;
    pfds[0].revents = 0;
    return 1;
}
