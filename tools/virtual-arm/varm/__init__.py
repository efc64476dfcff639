"""The virtual arm's parts; virtual_arm.py beside this folder starts it."""
