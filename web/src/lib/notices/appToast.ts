import { toast } from 'svelte-sonner';
import type { Component } from 'svelte';
import ToastMessage from './ToastMessage.svelte';

type ToastOptions = NonNullable<Parameters<typeof toast>[1]> & { id?: string | number };
type Kind = 'message' | 'success' | 'info' | 'warning' | 'error';
type Message = string | Component;

// Page-wide: identifiers of notices without an explicit id are "t-1", "t-2", ...
let counter = 0;

function show(kind: Kind, message: Message, options: ToastOptions = {}): string | number {
  if (typeof message !== 'string') {
    return kind === 'message' ? toast(message, options) : toast[kind](message, options);
  }
  const id = options.id ?? `t-${++counter}`;
  const content = { ...options, id, componentProps: { id, message } };
  // svelte-sonner renders a component handed as the message with its componentProps.
  return kind === 'message'
    ? toast(ToastMessage as unknown as Component, content)
    : toast[kind](ToastMessage as unknown as Component, content);
}

/** Notices of the page. A text notice shown again under the id of a visible one replaces it in place. */
export const appToast = Object.assign((message: Message, options?: ToastOptions) => show('message', message, options), {
  message: (message: Message, options?: ToastOptions) => show('message', message, options),
  success: (message: Message, options?: ToastOptions) => show('success', message, options),
  info: (message: Message, options?: ToastOptions) => show('info', message, options),
  warning: (message: Message, options?: ToastOptions) => show('warning', message, options),
  error: (message: Message, options?: ToastOptions) => show('error', message, options),
  loading: toast.loading,
  promise: toast.promise,
  custom: toast.custom,
  dismiss: toast.dismiss,
  getActiveToasts: toast.getActiveToasts
});
