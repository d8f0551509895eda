/*
 * Declares operations on a list of nodes, where a null head means empty.
 */
#ifndef LIST_H
#define LIST_H

#include <stddef.h>

struct node;

int list_push(struct node **head, int value);
void list_free(struct node *head);
size_t list_length(const struct node *head);

static inline int list_empty(const struct node *head) { return head == NULL; }

#endif
