import { clsx, type ClassValue } from 'clsx';
import { twMerge } from 'tailwind-merge';

/** One class string: falsy parts dropped, and of two utilities for one property the later one stays. */
export function mergeClasses(...inputs: ClassValue[]): string {
  return twMerge(clsx(inputs));
}
