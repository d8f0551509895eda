/* list.c - a singly linked list of integers */
#include <stdlib.h>
#include "list.h"

#define NODE_SIZE(n) (sizeof(struct node) * (n))

struct node {
    int value;
    struct node *next;
};

static struct node *new_node(int value);

static struct node *new_node(int value)
{
    struct node *n = malloc(sizeof *n);
    if (n) {
        n->value = value;
        n->next = NULL;
    }
    return n;
}

int list_push(struct node **head, int value) {
    struct node *n = new_node(value);
    /* When the allocation fails, *head has not been touched and the list stays as it was. */
    if (!n)
        return -1;
    /* Link the old first node before *head is overwritten, or the rest of the list is lost. */
    n->next = *head;
    *head = n;
    return 0;
}

/*
 * Frees every node.
 */
void
list_free(struct node *head)
{
    while (head) {
        /* Read before the free, since head->next is gone afterwards. */
        struct node *next = head->next;
        free(head);
        head = next;
    }
}

size_t list_length(const struct node *head)
{
    size_t count = 0;
    /* Moves only the local pointer; a null head gives 0. */
    for (; head; head = head->next)
        count++;
    return count;
}
